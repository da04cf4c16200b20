#pragma once

#include "App/PictureScreen.h"

namespace prismara
{

/** Shown over the user screen after an accepted upload of a Tri. */
class ThanksScreen : public PictureScreen
{
public:
    ThanksScreen();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThanksScreen)
};

} // namespace prismara
