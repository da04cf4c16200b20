#pragma once

#include "Communication/ServerProtocol.h"

namespace prismara
{

/** Points the client's base URL (globalPHPLocation) at a test's own server for as long as it
    lives, and then gives it back the URL it had, so no test sends requests to a server that an
    earlier test has stopped. */
class ScopedBaseURL
{
public:
    explicit ScopedBaseURL (const juce::URL& url) : previous (globalPHPLocation) { globalPHPLocation = url; }
    ~ScopedBaseURL() { globalPHPLocation = previous; }

private:
    const juce::URL previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedBaseURL)
};

} // namespace prismara
