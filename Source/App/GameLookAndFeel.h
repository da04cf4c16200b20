#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace prismara
{

/** JUCE's look, with a focus ring that a player sees at a glance: a button or tick box that has
    the keyboard focus, so that Return or Space presses it, is outlined in a bright colour. */
class GameLookAndFeel : public juce::LookAndFeel_V4
{
public:
    GameLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    /** The ring's colour, which stands out from every screen's background. */
    static const juce::Colour focusRingColour;

private:
    static void drawFocusRing (juce::Graphics&, juce::Button&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GameLookAndFeel)
};

} // namespace prismara
