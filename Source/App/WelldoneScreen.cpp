#include "App/WelldoneScreen.h"

#include "BinaryData.h"

WelldoneScreen::WelldoneScreen() : PictureScreen (BinaryData::welldone_jpg, BinaryData::welldone_jpgSize) {}
