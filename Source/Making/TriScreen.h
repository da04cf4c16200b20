#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ScreenOwner;

/** The screen on which a player makes a Tri. */
class TriScreen : public juce::Component
{
public:
    explicit TriScreen (ScreenOwner* owner);
    ~TriScreen() override;

    /** Asks for a new subject; the subject controls are not built yet, so nothing is asked. */
    void newSubject();

    void paint (juce::Graphics&) override;

private:
    ScreenOwner* owner;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriScreen)
};
