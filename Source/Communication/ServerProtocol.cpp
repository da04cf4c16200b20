/*
 * Builds the URLs of server script requests from one replaceable base address.
 */
#include "Communication/ServerProtocol.h"

#include "Settings.h"

namespace prismara
{

juce::URL globalPHPLocation{ juce::String (Settings::serverURL) };

juce::URL ScriptRequest (const juce::String& script,
                         std::initializer_list<std::pair<juce::String, juce::String>> parameters)
{
    auto url = globalPHPLocation.getChildURL (script);

    // withParameter returns a changed copy, so each result must be assigned back.
    for (const auto& [name, value] : parameters)
        url = url.withParameter (name, value);

    return url;
}

} // namespace prismara
