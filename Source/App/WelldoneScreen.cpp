/*
 * Gives the embedded picture to the base screen and turns the points of a solve into its note.
 */
#include "App/WelldoneScreen.h"

#include "BinaryData.h"

namespace prismara
{

WelldoneScreen::WelldoneScreen() : PictureScreen (BinaryData::welldone_jpg, BinaryData::welldone_jpgSize) {}

void WelldoneScreen::showPointsEarned (int points)
{
    setNote (points > 0 ? "+" + juce::String (points) + (points == 1 ? " point" : " points") : juce::String());
}

} // namespace prismara
