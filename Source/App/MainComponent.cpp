#include "App/MainComponent.h"

#include <iostream>

namespace prismara
{

MainContentComponent::MainContentComponent (PlayerSettings* settingsToUse) : settings (settingsToUse)
{
    setSize (1024, 576);
    setLookAndFeel (&lookAndFeel);

    for (auto* screen : std::initializer_list<juce::Component*>{ &startScreen, &triScreen, &userScreen, &guessScreen,
                                                                 &thanksScreen, &welldoneScreen })
    {
        addChildComponent (screen);
        screen->setBounds (getLocalBounds());
    }

    startScreen.setVisible (true);

    if (settings != nullptr)
        startScreen.offerName (settings->getPlayerName());
}

MainContentComponent::~MainContentComponent()
{
    // A hidden start screen means somebody is logged in.
    if (! startScreen.isVisible())
        LogOut();

    setLookAndFeel (nullptr);
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::darkorchid);
}

void MainContentComponent::resized() {}

bool MainContentComponent::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::spaceKey)
        return false;

    auto* button = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());

    if (button == nullptr || ! isParentOf (button) || ! button->isEnabled())
        return false;

    button->triggerClick();
    return true;
}

void MainContentComponent::LoginSucceededForUsername (const juce::String& name)
{
    // Stored first: showing the user screen sends the name with its statistics requests.
    username = name;

    if (settings != nullptr)
        settings->setPlayerName (name);

    showOnly (userScreen);
}

void MainContentComponent::StartNewTri()
{
    triScreen.newSubject();
    showOnly (triScreen);
}

void MainContentComponent::StartNewGuess()
{
    showOnly (guessScreen);
    guessScreen.loadQuestion();
}

void MainContentComponent::ToUserScreen()
{
    showOnly (userScreen);
}

void MainContentComponent::ShowThanks()
{
    thanksScreen.setVisible (true);
    thanksScreen.toFront (true);
}

void MainContentComponent::ShowWellDone (int pointsEarned)
{
    welldoneScreen.showPointsEarned (pointsEarned);
    welldoneScreen.setVisible (true);
    welldoneScreen.toFront (true);
}

void MainContentComponent::LogOut()
{
    // The player never sees the outcome; a refusal is only worth a line for the operator.
    database.logOut (username,
                     [] (const ServerReply<Accepted>& reply)
                     {
                         if (reply.answer() == nullptr)
                             std::cout << reply.whyNot() << std::endl;
                     });

    startScreen.forgetPassword();
    showOnly (startScreen);
}

void MainContentComponent::showOnly (juce::Component& screen)
{
    // Always in this order, which decides which screen's visibility hook runs first.
    for (auto* candidate :
         std::initializer_list<juce::Component*>{ &startScreen, &triScreen, &guessScreen, &userScreen })
        candidate->setVisible (candidate == &screen);

    giveKeysToShownScreen();
}

void MainContentComponent::giveKeysToShownScreen()
{
    // A picture over the screens keeps the keys until a key or a click takes it away; the
    // screen beneath then gets them back from JUCE, which hands a hidden component's keys on.
    if (thanksScreen.isVisible() || welldoneScreen.isVisible())
        return;

    // The first control in the keys' order (top to bottom, then left to right) takes them,
    // unless a control of the screen has them already.
    for (auto* screen : std::initializer_list<juce::Component*>{ &startScreen, &triScreen, &guessScreen, &userScreen })
        if (screen->isShowing())
            screen->grabKeyboardFocus();
}

} // namespace prismara
