#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace prismara
{

/** The colour the label's text is drawn in. */
inline juce::Colour TextColour (juce::Label& label)
{
    return label.findColour (juce::Label::textColourId);
}

/** Whether a label shows the whole of its text. JUCE's look fits the text into the label's
    area on as many lines as the height holds and ends it with an ellipsis where it does not
    fit; this lays the text out the same way and compares what would be drawn. */
inline bool ShowsWholeText (juce::Label& label)
{
    auto& look = label.getLookAndFeel();
    const auto font = look.getLabelFont (label);
    const auto area = look.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, label.getText(), (float)area.getX(), (float)area.getY(), (float)area.getWidth(),
                          (float)area.getHeight(), label.getJustificationType(),
                          juce::jmax (1, (int)((float)area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

    juce::String drawn;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        drawn += juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    return drawn.removeCharacters (" \n") == label.getText().removeCharacters (" \n");
}

} // namespace prismara
