#pragma once

#include <juce_core/juce_core.h>

namespace prismara
{

/** Decides which game server the client talks to. In order of precedence: the --server option,
    the PRISMARA_SERVER_URL environment variable, the server used last, the build's default.
    A candidate that is not an http or https folder address is passed over, and the choice
    says why, so the player learns that the address they gave was not used. */
struct ServerChoice
{
    juce::URL baseURL;

    /** Empty, or the sentence that tells the player which address was refused. */
    juce::String refusal;

    /** True when the chosen address came from the player (option or variable), so it is
        worth remembering. */
    bool givenByPlayer = false;

    static ServerChoice choose (const juce::String& option, const juce::String& environment, const juce::String& saved,
                                const juce::String& buildDefault);

    /** The address as a base URL ending in "/", or nothing when it is not an http or https
        address of a host, or carries a query, a fragment or a password. */
    static std::optional<juce::URL> parseFolderAddress (const juce::String& text);
};

} // namespace prismara
