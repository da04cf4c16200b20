#include "Making/TriScreen.h"

#include "BinaryData.h"

TriScreen::TriScreen (ScreenOwner* ownerToUse)
    : owner (ownerToUse),
      background (juce::ImageFileFormat::loadFrom (BinaryData::bgtri_jpg, BinaryData::bgtri_jpgSize))
{
}

TriScreen::~TriScreen() = default;

void TriScreen::newSubject() {}

void TriScreen::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}
