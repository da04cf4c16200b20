#pragma once

#include <juce_core/juce_core.h>

namespace prismara
{

/** What a screen may ask of the component that owns it: the transitions between screens,
    and the name of the player who is logged in. Screens depend on this, not on the screen
    manager, which holds them. */
class ScreenOwner
{
public:
    virtual ~ScreenOwner() = default;

    virtual void LoginSucceededForUsername (const juce::String& name) = 0;
    virtual void StartNewTri() = 0;
    virtual void StartNewGuess() = 0;
    virtual void ToUserScreen() = 0;
    virtual void ShowThanks() = 0;
    /** The well-done picture, with the points the solve earned (none shows no points). */
    virtual void ShowWellDone (int pointsEarned) = 0;
    virtual void LogOut() = 0;

    /** The name of the player who logged in last; kept after a log-out. */
    juce::String username;
};

} // namespace prismara
