#include "Communication/BrowserLauncher.h"

bool OpenInBrowser (const juce::URL& url)
{
    const auto scheme = url.getScheme().toLowerCase();

    if (scheme != "http" && scheme != "https")
        return false;

#if JUCE_LINUX || JUCE_BSD
    // No stream flags: the opener's output goes to /dev/null instead of a pipe nobody reads.
    juce::ChildProcess opener;
    return opener.start (juce::StringArray{ "xdg-open", url.toString (true) }, 0);
#else
    return url.launchInDefaultBrowser();
#endif
}
