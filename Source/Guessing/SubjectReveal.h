#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace prismara
{

/** The word of a Tri the player gave up on, laid over the screen for a few seconds or until a
    click or a key, whichever comes first; then it hides and calls onDone. */
class SubjectReveal : public juce::Component, private juce::Timer
{
public:
    static constexpr int shownMs = 3000;

    SubjectReveal();

    /** Shows "It was: " and the subject, and takes the keys. */
    void show (const juce::String& subject);

    /** Hides without calling onDone: the player has already left. */
    void dismiss();

    const juce::String& getText() const { return text; }

    std::function<void()> onDone;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void timerCallback() override;
    void finish();

    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubjectReveal)
};

} // namespace prismara
