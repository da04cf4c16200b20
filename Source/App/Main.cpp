#include "App/Main.h"

#include "App/MainComponent.h"
#include "Settings.h"

const juce::String vantorApplication::getApplicationName()
{
    return "Prismara";
}

const juce::String vantorApplication::getApplicationVersion()
{
    return Settings::clientVersion;
}

bool vantorApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void vantorApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void vantorApplication::shutdown()
{
    mainWindow = nullptr;
}

void vantorApplication::anotherInstanceStarted (const juce::String&) {}

void vantorApplication::systemRequestedQuit()
{
    quit();
}

vantorApplication::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainContentComponent(), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void vantorApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
