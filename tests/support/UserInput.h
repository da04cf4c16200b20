#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace prismara
{

/** Helpers that drive components the way a player does: through the window's peer, so
    events reach whatever JUCE finds under the mouse or in keyboard focus. */

/** Presses and releases a mouse button at a point of a component that is showing. */
inline void ClickAt (juce::Component& component, juce::Point<int> localPoint,
                     juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr);
    const auto position = peer->getComponent().getLocalPoint (&component, localPoint).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent (mouse, position, juce::ModifierKeys(), 0.0f, 0.0f, now);
    peer->handleMouseEvent (mouse, position, button, 0.0f, 0.0f, now + 1);
    peer->handleMouseEvent (mouse, position, juce::ModifierKeys(), 0.0f, 0.0f, now + 2);
}

/** Presses the left button at the first point of a showing component, moves it through the
    others and releases it at the last, through the window's peer as a player's mouse would. */
inline void DragAlong (juce::Component& component, const std::vector<juce::Point<int>>& path)
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr && ! path.empty());
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto inPeer = [&] (juce::Point<int> p)
    { return peer->getComponent().getLocalPoint (&component, p).toFloat(); };
    auto time = juce::Time::currentTimeMillis();

    peer->handleMouseEvent (mouse, inPeer (path.front()), {}, 0.0f, 0.0f, time++);
    peer->handleMouseEvent (mouse, inPeer (path.front()), left, 0.0f, 0.0f, time++);

    for (const auto& point : path)
        peer->handleMouseEvent (mouse, inPeer (point), left, 0.0f, 0.0f, time++);

    peer->handleMouseEvent (mouse, inPeer (path.back()), {}, 0.0f, 0.0f, time++);
}

/** Presses the left button at one point of a showing component, drags it to another in a few
    steps and releases it there. */
inline void DragThroughPeer (juce::Component& component, juce::Point<int> from, juce::Point<int> to)
{
    constexpr int steps = 4;
    std::vector<juce::Point<int>> path;

    for (int s = 1; s <= steps; ++s)
        path.push_back (from + (to - from) * s / steps);

    path.insert (path.begin(), from);
    DragAlong (component, path);
}

/** Sends a key press to whichever component of the peer has the keyboard focus. */
inline bool PressKey (juce::Component& component, const juce::KeyPress& key)
{
    return component.getPeer()->handleKeyPress (key);
}

/** A native window around a component that the test owns, as the game's window holds its
    content, so that mouse and key events can be sent to it. Like the game's window it never
    keeps the keys itself but hands them on to the first control that takes them. */
class TestWindow : public juce::DocumentWindow
{
public:
    explicit TestWindow (juce::Component& content)
        : DocumentWindow ("Test", juce::Colours::lightgrey, DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&content, true);
        setVisible (true);
        setWantsKeyboardFocus (false);
    }

    ~TestWindow() override { clearContentComponent(); }
};

/** The children of a component that are of type T, in the order they were added. */
template <typename T> std::vector<T*> ChildrenOfType (juce::Component& parent)
{
    std::vector<T*> found;

    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<T*> (child))
            found.push_back (typed);

    return found;
}

inline juce::Button* ButtonWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* button : ChildrenOfType<juce::Button> (parent))
        if (button->getButtonText() == text)
            return button;

    return nullptr;
}

} // namespace prismara
