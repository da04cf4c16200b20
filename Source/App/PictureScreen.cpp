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
}

bool PictureScreen::keyPressed (const juce::KeyPress&)
{
    setVisible (false);
    return true;
}

void PictureScreen::resized() {}

} // namespace prismara
