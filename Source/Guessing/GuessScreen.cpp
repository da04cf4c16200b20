#include "Guessing/GuessScreen.h"

#include "BinaryData.h"

GuessScreen::GuessScreen (ScreenOwner* ownerToUse)
    : owner (ownerToUse),
      background (juce::ImageFileFormat::loadFrom (BinaryData::bgguess_jpg, BinaryData::bgguess_jpgSize))
{
}

GuessScreen::~GuessScreen() = default;

void GuessScreen::loadQuestion() {}

void GuessScreen::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}
