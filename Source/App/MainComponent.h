#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Communication/GameServer.h"
#include "Guessing/GuessScreen.h"
#include "Accounts/StartScreen.h"
#include "App/GameLookAndFeel.h"
#include "App/PlayerSettings.h"
#include "ScreenSupport/ScreenOwner.h"
#include "App/ThanksScreen.h"
#include "Making/TriScreen.h"
#include "Accounts/UserScreen.h"
#include "App/WelldoneScreen.h"

namespace prismara
{

/** The window's content: owns every screen, shows one main screen at a time, lays the
    picture screens over them, and remembers who is logged in.

    Screens never switch themselves; they call the transitions below through their
    owner pointer. Members are destroyed in reverse order, so the screens go before the
    manager's own queue, which still gets to send the log-out queued by the destructor.
*/
class MainContentComponent : public juce::Component, public ScreenOwner
{
public:
    /** With settings, the name of the player who logged in last is remembered and offered
        on the start screen; without, nothing is remembered. */
    explicit MainContentComponent (PlayerSettings* settings = nullptr);
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Space presses the button that has the keys, as Return does; the Tri screen keeps Space
        for its editor before it gets here. */
    bool keyPressed (const juce::KeyPress&) override;

    void LoginSucceededForUsername (const juce::String& name) override;
    void StartNewTri() override;
    void StartNewGuess() override;
    void ToUserScreen() override;
    void ShowThanks() override;
    void ShowWellDone (int pointsEarned) override;
    void LogOut() override;

    GameServer database{ DatabaseCommunication::AtStop::sendQueued }; // the log-out queued as the game closes goes out
    GameLookAndFeel lookAndFeel;                                      // before the screens, which use it until they go
    StartScreen startScreen{ this };
    UserScreen userScreen{ this };
    TriScreen triScreen{ this };
    GuessScreen guessScreen{ this };
    ThanksScreen thanksScreen;
    WelldoneScreen welldoneScreen;

private:
    PlayerSettings* settings;

    void showOnly (juce::Component& screen);
    void giveKeysToShownScreen();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};

} // namespace prismara
