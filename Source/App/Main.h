#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "App/PlayerSettings.h"

namespace prismara
{

/** The application object: creates the one window at start-up and deletes it at the end. */
class vantorApplication : public juce::JUCEApplication
{
public:
    vantorApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** The game's one window, fixed at the screen manager's size. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, PlayerSettings& settings);

        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    /** Points the game at the server the player chose, and says on the start screen when an
        address they gave was refused. */
    void chooseServer();

    std::unique_ptr<PlayerSettings> settings;
    std::unique_ptr<MainWindow> mainWindow;
};

} // namespace prismara
