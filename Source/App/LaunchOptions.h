#pragma once

#include <juce_core/juce_core.h>

namespace prismara
{

/** What the player asked for on the command line. The game takes few options, so they are
    read by hand: anything it does not know is an error, not silently ignored. */
class LaunchOptions
{
public:
    explicit LaunchOptions (const juce::StringArray& arguments);

    bool wantsHelp() const noexcept { return help; }
    bool wantsVersion() const noexcept { return version; }

    /** The text given with --server, empty when the option was not given. */
    const juce::String& getServer() const noexcept { return server; }

    /** Empty when the command line made sense; otherwise what was wrong with it. */
    const juce::String& getError() const noexcept { return error; }

    static juce::String helpText();

private:
    bool help = false;
    bool version = false;
    juce::String server;
    juce::String error;
};

} // namespace prismara
