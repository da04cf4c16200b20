#pragma once

#include "App/PictureScreen.h"

namespace prismara
{

/** Shown over the user screen after a correct guess. */
class WelldoneScreen : public PictureScreen
{
public:
    WelldoneScreen();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelldoneScreen)
};

} // namespace prismara
