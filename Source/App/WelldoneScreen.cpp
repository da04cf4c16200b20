#include "App/WelldoneScreen.h"

#include "BinaryData.h"

namespace prismara
{

WelldoneScreen::WelldoneScreen() : PictureScreen (BinaryData::welldone_jpg, BinaryData::welldone_jpgSize) {}

} // namespace prismara
