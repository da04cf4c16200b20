#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Communication/GameServer.h"

namespace prismara
{

class ScreenOwner;

/** The logged-in player's menu: name, statistics as maker and guesser, and the ways
    into both roles and out. Re-reads the statistics each time it is shown. */
class UserScreen : public juce::Component, public juce::Button::Listener
{
public:
    explicit UserScreen (ScreenOwner* owner);
    ~UserScreen() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    void triStart();
    void guessStart();
    void logOut();

private:
    /** Shows a statistics reply in the label, or why there is none. */
    GameServer::Handler<Statistics> showStatistics (juce::Label UserScreen::*label);

    ScreenOwner* owner;
    juce::Image background;
    GameServer database;
    juce::Label triStatsLabel{ {}, "Tri\nCreated: 0\nSolved: 0\nAvg Time: n/a" };
    juce::Label guessStatsLabel{ {}, "Guesses\nSolved: 0\nAvg Time: n/a" };
    juce::TextButton triButton{ "Prismara!" };
    juce::TextButton guessButton{ "Guess a Tri" };
    juce::TextButton logOutButton{ "Log Out" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserScreen)
};

} // namespace prismara
