#include "App/GraphicalDisplay.h"
#include "App/LaunchOptions.h"
#include "App/Main.h"
#include "Settings.h"

#include <iostream>

using namespace prismara;

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new vantorApplication();
}

// The command line is read before JUCE starts, so that --help and --version work, and a
// missing display is reported, where no window can be opened.
int main (int argc, char* argv[])
{
    const LaunchOptions options (juce::StringArray (argv + 1, argc - 1));

    if (options.getError().isNotEmpty())
    {
        std::cerr << options.getError() << "\n\n" << LaunchOptions::helpText();
        return 2;
    }

    if (options.wantsHelp())
    {
        std::cout << LaunchOptions::helpText();
        return 0;
    }

    if (options.wantsVersion())
    {
        std::cout << "Prismara " << Settings::clientVersion << "\n";
        return 0;
    }

    if (! CanOpenGraphicalDisplay())
    {
        std::cerr << "Prismara needs a graphical display, and none could be opened (is DISPLAY set?)." << std::endl;
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**)argv);
}
