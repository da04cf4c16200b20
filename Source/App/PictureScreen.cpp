#include "App/PictureScreen.h"

namespace prismara
{

PictureScreen::PictureScreen (const void* jpegData, int jpegSize)
    : picture (juce::ImageFileFormat::loadFrom (jpegData, (size_t)jpegSize))
{
    setWantsKeyboardFocus (true);
}

void PictureScreen::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}

void PictureScreen::setNote (const juce::String& newNote)
{
    note = newNote;
    repaint();
}

void PictureScreen::paint (juce::Graphics& g)
{
    g.drawImageAt (picture, 0, 0);
    // In the bottom left corner, which the artwork leaves to its plain left field: the note,
    // then how to go on.
    auto corner = getLocalBounds().removeFromBottom (80).withTrimmedLeft (24).withTrimmedBottom (24);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText (note, corner.removeFromTop (28), juce::Justification::centredLeft, false);
    g.setFont (juce::Font (18.0f));
    g.drawText (howToGoOn, corner.withTrimmedTop (4), juce::Justification::centredLeft, false);
}

bool PictureScreen::keyPressed (const juce::KeyPress&)
{
    setVisible (false);
    return true;
}

void PictureScreen::resized() {}

} // namespace prismara
