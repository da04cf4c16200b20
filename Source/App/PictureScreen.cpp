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

void PictureScreen::paint (juce::Graphics& g)
{
    g.drawImageAt (picture, 0, 0);
    // In the bottom left corner, which the artwork leaves to its plain left field.
    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    g.drawText (howToGoOn, getLocalBounds().removeFromBottom (48).withTrimmedLeft (24).removeFromTop (24),
                juce::Justification::centredLeft, false);
}

bool PictureScreen::keyPressed (const juce::KeyPress&)
{
    setVisible (false);
    return true;
}

void PictureScreen::resized() {}

} // namespace prismara
