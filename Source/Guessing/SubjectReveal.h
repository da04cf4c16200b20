#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The subject of a Tri the player gave up on, laid over the whole guess screen for a moment:
    it goes away by itself after a few seconds, or at the next click or key press, whichever
    comes first, and then says so once. */
class SubjectReveal : public juce::Component, private juce::Timer
{
public:
    /** How long the subject stays unless the player moves on first. */
    static constexpr int showMs = 3000;

    SubjectReveal();

    /** Shows "It was: " and the subject; onGone runs once when it goes. */
    void show (const juce::String& subject, std::function<void()> onGone);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void timerCallback() override;
    void dismiss();

    juce::String text;
    std::function<void()> whenGone;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubjectReveal)
};
