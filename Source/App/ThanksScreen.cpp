/*
 * Hands the embedded thanks picture to PictureScreen, which does the rest.
 */
#include "App/ThanksScreen.h"

#include "BinaryData.h"

namespace prismara
{

ThanksScreen::ThanksScreen() : PictureScreen (BinaryData::thanks_jpg, BinaryData::thanks_jpgSize) {}

} // namespace prismara
