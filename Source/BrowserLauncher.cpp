#include "BrowserLauncher.h"

bool OpenInBrowser (const juce::URL& url)
{
    const auto address = url.toString (true);
    const auto scheme = address.upToFirstOccurrenceOf (":", false, false).toLowerCase();

    if ((scheme != "http" && scheme != "https") || ! url.isWellFormed())
        return false;

#if JUCE_LINUX || JUCE_BSD
    // The opener's output is not wanted, and a process object that outlives nothing would
    // otherwise hold pipes open; with no stream flags JUCE sends both to /dev/null.
    juce::ChildProcess opener;
    return opener.start (juce::StringArray{ "xdg-open", address }, 0);
#else
    return url.launchInDefaultBrowser();
#endif
}
