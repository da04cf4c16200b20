#include "App/ThanksScreen.h"

#include "BinaryData.h"

ThanksScreen::ThanksScreen() : PictureScreen (BinaryData::thanks_jpg, BinaryData::thanks_jpgSize) {}
