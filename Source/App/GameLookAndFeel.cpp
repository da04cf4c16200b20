/*
 * Draws buttons and tick boxes as JUCE does, then adds an outline to the one that has the keyboard
 * focus. Both overrides hand over to the base class first and end in the same ring drawing.
 */
#include "App/GameLookAndFeel.h"

namespace prismara
{

const juce::Colour GameLookAndFeel::focusRingColour{ juce::Colours::yellow };

void GameLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                            const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                                            bool shouldDrawButtonAsDown)
{
    // The base class paints first, since its background would cover a ring drawn before it.
    LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted,
                                          shouldDrawButtonAsDown);
    drawFocusRing (g, button);
}

void GameLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    LookAndFeel_V4::drawToggleButton (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    drawFocusRing (g, button);
}

void GameLookAndFeel::drawFocusRing (juce::Graphics& g, juce::Button& button)
{
    if (! button.hasKeyboardFocus (false))
        return;

    g.setColour (focusRingColour);
    // The 2 pixel line is centred on its path, so pulling the path in by 1 keeps the whole line
    // inside the button: one of 150 by 24 gets a path of 148 by 22.
    g.drawRoundedRectangle (button.getLocalBounds().toFloat().reduced (1.0f), 5.0f, 2.0f);
}

} // namespace prismara
