#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ScreenOwner;

/** The screen on which a player guesses another player's Tri. */
class GuessScreen : public juce::Component
{
public:
    explicit GuessScreen (ScreenOwner* owner);
    ~GuessScreen() override;

    /** Asks for a Tri to guess; the guessing controls are not built yet, so nothing is asked. */
    void loadQuestion();

    void paint (juce::Graphics&) override;

private:
    ScreenOwner* owner;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuessScreen)
};
