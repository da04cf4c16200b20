#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace prismara
{

/** One draggable handle of the mesh. Its centre is a mesh vertex; it stays wholly inside its
    parent while dragged and asks the parent to repaint after each drag step. */
class Node : public juce::Component
{
public:
    Node();
    ~Node() override;

    /** A node that cannot be moved ignores the mouse; the mesh fixes its corner nodes so. */
    void setCanBeMoved (bool shouldBeMovable);

    /** Called when the mouse is released after a drag that moved the node, with its bounds
        before and after the drag; a drag that ends where it began calls nothing. */
    std::function<void (juce::Rectangle<int> from, juce::Rectangle<int> to)> onMoved;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void keepWhollyInsideParent();
    void drawRing (juce::Graphics&) const;

    // The ring drawn once per size: every frame of a drag paints all the nodes again.
    juce::Image ring;

    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    bool canBeMoved = true;
    juce::Rectangle<int> boundsBeforeDrag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Node)
};

} // namespace prismara
