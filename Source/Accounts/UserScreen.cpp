#include "Accounts/UserScreen.h"

#include "BinaryData.h"
#include "ScreenSupport/ScreenOwner.h"
#include "ScreenSupport/ShowText.h"
#include "Communication/ServerProtocol.h"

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

    requestStatistics (Protocol::Scripts::getTriStats, &UserScreen::triStatsLabel);
    requestStatistics (Protocol::Scripts::getGuessStats, &UserScreen::guessStatsLabel);
}

void UserScreen::requestStatistics (const juce::String& script, juce::Label UserScreen::*label)
{
    juce::Component::SafePointer<UserScreen> safeThis (this);

    database.request (ScriptRequest (script, { { Protocol::Fields::username, owner->username } }),
                      [safeThis, label] (const juce::String& reply)
                      {
                          if (safeThis == nullptr)
                              return;

                          auto& target = (*safeThis).*label;
                          const bool accepted = BeginsWithSuccess (reply);
                          ShowText (target, accepted ? reply.substring (successWord.length()) : reply,
                                    accepted ? juce::Colours::black : juce::Colours::red);
                      });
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
