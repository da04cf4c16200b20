/*
 * Picks the game server by trying four candidate texts in a fixed order and keeping the first that
 * parses as a folder address. All four pass through the same parser, so a saved or built-in
 * address obeys the same rules as one the player typed.
 */
#include "App/ServerChoice.h"

namespace prismara
{

std::optional<juce::URL> ServerChoice::parseFolderAddress (const juce::String& text)
{
    const auto trimmed = text.trim();
    const juce::URL url (trimmed);
    const auto scheme = url.getScheme().toLowerCase();
    const auto hostAndPort =
        trimmed.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);

    // Credentials would end up in the settings file in the clear; queries and fragments do
    // not belong to a folder and would be lost when the script names are added.
    if ((scheme != "http" && scheme != "https") || url.getDomain().isEmpty() || hostAndPort.containsChar ('@') ||
        trimmed.containsAnyOf ("?# \t\r\n"))
        return std::nullopt;

    return juce::URL (trimmed.endsWithChar ('/') ? trimmed : trimmed + "/");
}

ServerChoice ServerChoice::choose (const juce::String& option, const juce::String& environment,
                                   const juce::String& saved, const juce::String& buildDefault)
{
    ServerChoice choice;

    const auto consider = [&choice] (const juce::String& candidate, const juce::String& where, bool fromPlayer)
    {
        // Once a candidate is accepted, later ones are not even parsed and so cannot add a
        // refusal.
        if (candidate.isEmpty() || ! choice.baseURL.isEmpty())
            return;

        if (auto url = parseFolderAddress (candidate))
        {
            choice.baseURL = *url;
            choice.givenByPlayer = fromPlayer;
        }
        else if (choice.refusal.isEmpty())
        {
            // The first refusal is kept and survives a later success, so a bad --server text is
            // still reported.
            choice.refusal = "Server address from " + where + " not used: give an http:// or https:// address";
        }
    };

    consider (option, "--server", true);
    consider (environment, "PRISMARA_SERVER_URL", true);
    consider (saved, "the settings", false);
    consider (buildDefault, "the build", false);
    return choice;
}

} // namespace prismara
