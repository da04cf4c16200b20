/*
 * Turns the command line into two flags, a server text and an error text, in one pass from left to
 * right. The caller should look at the error first, because options read before the faulty one
 * stay set.
 */
#include "App/LaunchOptions.h"

namespace prismara
{

LaunchOptions::LaunchOptions (const juce::StringArray& arguments)
{
    // The first error ends the loop, so it is the one reported.
    for (int i = 0; i < arguments.size() && error.isEmpty(); ++i)
    {
        const auto& argument = arguments[i];

        // The order of the cases matters: a bare --server takes the next argument as its value and
        // steps over it, and falls to the error when it stands last. If the option is repeated,
        // the last value wins.
        if (argument == "--help" || argument == "-h")
            help = true;
        else if (argument == "--version")
            version = true;
        else if (argument.startsWith ("--server="))
            server = argument.fromFirstOccurrenceOf ("=", false, false);
        else if (argument == "--server" && i + 1 < arguments.size())
            server = arguments[++i];
        else if (argument == "--server")
            error = "--server needs the server's address, for example --server http://example.org:8642/";
        else
            error = "Unknown option: " + argument;
    }
}

juce::String LaunchOptions::helpText()
{
    return "Usage: Prismara [--server URL]\n"
           "\n"
           "The picture-guessing game. Make a Tri of a subject, or guess another player's.\n"
           "\n"
           "Options:\n"
           "  --server URL   the game server to play on: the http or https address of the folder\n"
           "                 that holds its scripts. It is remembered for the next start.\n"
           "  --version      print the game's version and exit\n"
           "  -h, --help     print this help and exit\n"
           "\n"
           "Environment:\n"
           "  PRISMARA_SERVER_URL   the game server, when --server is not given\n"
           "\n"
           "Without either, the game uses the server it used last, or the one it was built for.\n";
}

} // namespace prismara
