#pragma once

#include <juce_core/juce_core.h>

namespace prismara
{

/** Opens a web address in the user's default browser.

    Only http and https addresses are opened, and the opener is started without a shell,
    with the address as a single argument, so text that came from a server cannot run
    commands on the player's machine. Returns false when nothing was opened. */
bool OpenInBrowser (const juce::URL& url);

} // namespace prismara
