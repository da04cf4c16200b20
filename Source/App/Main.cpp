#include "App/Main.h"

#include "App/LaunchOptions.h"
#include "App/MainComponent.h"
#include "App/ServerChoice.h"
#include "Communication/ServerProtocol.h"
#include "Settings.h"

#include <csignal>

namespace prismara
{

namespace
{
// JUCE quits the application on SIGINT. A desktop session that ends sends SIGTERM instead;
// turned into SIGINT it takes the same way out, through shutdown() and the log-out.
void QuitOnTerminationSignal (int)
{
    std::raise (SIGINT);
}

void ForwardTerminationSignal()
{
    struct sigaction action = {};
    action.sa_handler = QuitOnTerminationSignal;
    sigemptyset (&action.sa_mask);
    sigaction (SIGTERM, &action, nullptr);
}
} // namespace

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
    settings = std::make_unique<PlayerSettings> (PlayerSettings::defaultFile());
    ForwardTerminationSignal();
    chooseServer();
}

void vantorApplication::chooseServer()
{
    const LaunchOptions options (getCommandLineParameterArray());
    const auto choice = ServerChoice::choose (options.getServer(),
                                              juce::SystemStats::getEnvironmentVariable ("PRISMARA_SERVER_URL", {}),
                                              settings->getServer(), Settings::serverURL);

    // Set before the window exists: the start screen checks the version as soon as it is built.
    globalPHPLocation = choice.baseURL;

    if (choice.givenByPlayer)
        settings->setServer (choice.baseURL.toString (false));

    mainWindow = std::make_unique<MainWindow> (getApplicationName(), *settings);

    if (choice.refusal.isNotEmpty())
        if (auto* content = dynamic_cast<MainContentComponent*> (mainWindow->getContentComponent()))
            content->startScreen.showStatus (choice.refusal, juce::Colours::red);
}

void vantorApplication::shutdown()
{
    // The window goes from the screen at once: the queues' stops and the log-out, which can
    // wait for a stalled server, then finish out of the player's sight.
    if (mainWindow != nullptr)
        mainWindow->removeFromDesktop();

    mainWindow = nullptr;
    settings = nullptr;
}

void vantorApplication::anotherInstanceStarted (const juce::String&) {}

void vantorApplication::systemRequestedQuit()
{
    quit();
}

vantorApplication::MainWindow::MainWindow (const juce::String& name, PlayerSettings& settings)
    : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainContentComponent (&settings), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);

    // The window passes the keyboard on to the first box or button of the screen on show, now
    // and whenever it is activated again: at launch the player can type a name at once.
    setWantsKeyboardFocus (false);
    grabKeyboardFocus();
}

void vantorApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

} // namespace prismara
