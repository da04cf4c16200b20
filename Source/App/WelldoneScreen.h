#pragma once

#include "App/PictureScreen.h"

/** Shown over the user screen after a correct guess. */
class WelldoneScreen : public PictureScreen
{
public:
    WelldoneScreen();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelldoneScreen)
};
