#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the text in the label, in the colour that tells what kind of text it is: orange for
    progress and local checks, black for normal text, red for errors and refusals, green for a
    picture that arrived. */
inline void ShowText (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
    label.setText (text, juce::dontSendNotification);
}
