#pragma once

#include "App/PictureScreen.h"

namespace prismara
{

/** Shown over the user screen after a correct guess. */
class WelldoneScreen : public PictureScreen
{
public:
    WelldoneScreen();

    /** Shows what the solve earned, as "+57 points"; a solve that earned nothing shows no line. */
    void showPointsEarned (int points);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelldoneScreen)
};

} // namespace prismara
