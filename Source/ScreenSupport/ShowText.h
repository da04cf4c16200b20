#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace prismara
{

/** The most of a text that a label shows: a few lines. */
constexpr int maxShownCharacters = 300;

/** A text, from the server or elsewhere, as a label may show it: whole up to
    maxShownCharacters, cut there with an ellipsis beyond, so that no reply, however long, can
    stall the painting. */
inline juce::String ShownText (const juce::String& text)
{
    if (text.length() <= maxShownCharacters)
        return text;

    return text.substring (0, maxShownCharacters - 1) + juce::String::charToString (0x2026);
}

/** Shows the text in the label, in the colour that tells what kind of text it is: orange for
    progress and local checks, black for normal text, red for errors and refusals, green for a
    picture that arrived. */
inline void ShowText (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
    label.setText (ShownText (text), juce::dontSendNotification);
}

} // namespace prismara
