#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "DatabaseCommunication.h"
#include "GuessScreen.h"
#include "StartScreen.h"
#include "ThanksScreen.h"
#include "TriScreen.h"
#include "UserScreen.h"
#include "WelldoneScreen.h"

/** The window's content: owns every screen, shows one main screen at a time, lays the
    picture screens over them, and remembers who is logged in.

    Screens never switch themselves; they call the transitions below through their
    owner pointer. Members are destroyed in reverse order, so the screens go before the
    manager's own queue, which still gets to send the log-out queued by the destructor.
*/
class MainContentComponent : public juce::Component
{
public:
    MainContentComponent();
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void LoginSucceededForUsername (const juce::String& name);
    void StartNewTri();
    void StartNewGuess();
    void ToUserScreen();
    void ShowThanks();
    void ShowWellDone();
    void LogOut();

    DatabaseCommunication database;
    StartScreen startScreen{ this };
    UserScreen userScreen{ this };
    TriScreen triScreen{ this };
    GuessScreen guessScreen{ this };
    ThanksScreen thanksScreen;
    WelldoneScreen welldoneScreen;

    /** The name of the player who logged in last; kept after a log-out. */
    juce::String username;

private:
    void showOnly (juce::Component& screen);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
