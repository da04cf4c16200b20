/*
 * Shows the logged-in player's name and statistics and passes the three buttons on to the owner,
 * which does the switching of screens. Each showing sends two independent requests, one per label,
 * and each reply fills its own label whenever it arrives. The name is read from the owner at the
 * time of use, so it must be set there before this screen is shown.
 */
#include "Accounts/UserScreen.h"

#include "BinaryData.h"
#include "ScreenSupport/ScreenOwner.h"
#include "ScreenSupport/ShowText.h"

namespace prismara
{

UserScreen::UserScreen (ScreenOwner* ownerToUse)
    : owner (ownerToUse),
      background (juce::ImageFileFormat::loadFrom (BinaryData::bguser_jpg, BinaryData::bguser_jpgSize))
{
    addAndMakeVisible (triStatsLabel);
    addAndMakeVisible (guessStatsLabel);

    for (auto* button : { &triButton, &guessButton, &logOutButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }
}

UserScreen::~UserScreen() = default;

void UserScreen::visibilityChanged()
{
    if (! isVisible())
        return;

    // Until its reply comes, a label keeps its previous text.
    database.getTriStats (owner->username, showStatistics (&UserScreen::triStatsLabel));
    database.getGuessStats (owner->username, showStatistics (&UserScreen::guessStatsLabel));
}

// Takes a pointer to member instead of a label's address, so the label is looked up through the
// screen at the time of the reply, after the check that the screen still exists.
GameServer::Handler<Statistics> UserScreen::showStatistics (juce::Label UserScreen::*label)
{
    return [safeThis = juce::Component::SafePointer<UserScreen> (this), label] (const ServerReply<Statistics>& reply)
    {
        // The pointer turns null when the screen is deleted, so a late reply is dropped.
        if (safeThis == nullptr)
            return;

        auto& target = (*safeThis).*label;

        if (const auto* statistics = reply.answer())
            ShowText (target, statistics->text, juce::Colours::black);
        else
            ShowText (target, reply.whyNot(), juce::Colours::red);
    };
}

void UserScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::red);
    g.drawImageAt (background, 0, 0);
    g.setFont (50.0f);
    g.setColour (juce::Colours::black);
    g.drawText (owner->username, getLocalBounds(), juce::Justification::centred, true);
}

void UserScreen::resized()
{
    // In a window 1024 wide the columns start at x = 512 - 225 = 287 and 587, with the log-out
    // button at 812; the buttons sit at y = 520, 4 below the labels' end.
    triStatsLabel.setBounds (getWidth() / 2 - 225, 420, 150, 96);
    triButton.setBounds (triStatsLabel.getX(), triStatsLabel.getY() + 100, triStatsLabel.getWidth(), 24);
    guessStatsLabel.setBounds (triStatsLabel.getBounds().translated (300, 0));
    guessButton.setBounds (guessStatsLabel.getX(), guessStatsLabel.getY() + 100, guessStatsLabel.getWidth(), 24);
    logOutButton.setBounds (guessButton.getBounds().translated (225, 0));
}

void UserScreen::buttonClicked (juce::Button* button)
{
    if (button == &triButton)
        triStart();
    else if (button == &guessButton)
        guessStart();
    else if (button == &logOutButton)
        logOut();
}

void UserScreen::triStart()
{
    owner->StartNewTri();
}

void UserScreen::guessStart()
{
    owner->StartNewGuess();
}

void UserScreen::logOut()
{
    owner->LogOut();
}

} // namespace prismara
