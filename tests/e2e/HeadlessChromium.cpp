/*
 * Runs an installed Chromium once per request, without a window, and hands back either a picture
 * of a page or its document after scripts have run. Both requests go through run, which gives the
 * browser a temporary profile and leaves what it printed in output, where a caller can read it
 * after a failure.
 */
#include "HeadlessChromium.h"

#include <cstdlib>

namespace prismara
{

namespace
{
// Two minutes, counted from the moment the browser's output has been read to its end.
constexpr int timeoutMs = 120000;
}

// Takes the first match in PATH order. With no match, or no PATH at all, it returns an empty File,
// for which existsAsFile is false.
juce::File HeadlessChromium::find()
{
    const auto* path = std::getenv ("PATH");

    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
    {
        // juce::File expects an absolute path, so empty and relative PATH entries are passed over.
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile ("chromium");

        if (candidate.existsAsFile())
            return candidate;
    }

    return {};
}

HeadlessChromium::HeadlessChromium (juce::File programToRun) : program (std::move (programToRun)) {}

juce::Image HeadlessChromium::screenshot (const juce::String& address, int width, int height, const juce::File& png)
{
    // Without this, a picture left by an earlier run would be loaded as the result when the
    // browser fails; now a failure gives an invalid Image.
    png.deleteFile();
    run ({ "--screenshot=" + png.getFullPathName(),
           "--window-size=" + juce::String (width) + "," + juce::String (height), address },
         juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    return juce::ImageFileFormat::loadFrom (png);
}

juce::String HeadlessChromium::renderedDocument (const juce::String& address)
{
    // Only standard output is captured, so that the browser's log messages on standard error don't
    // mix with the document.
    run ({ "--dump-dom", address }, juce::ChildProcess::wantStdOut);
    return output;
}

void HeadlessChromium::run (const juce::StringArray& task, int streams)
{
    const auto profile = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("prismara-chromium-profile", "", false);
    profile.createDirectory();

    // Without a sandbox, since the tests run as root; without anything that would reach the
    // network besides the address; at one device pixel per CSS pixel.
    juce::StringArray arguments{ program.getFullPathName(),
                                 "--headless",
                                 "--no-sandbox",
                                 "--disable-gpu",
                                 "--disable-quic",
                                 "--no-first-run",
                                 "--disable-background-networking",
                                 "--disable-component-update",
                                 "--disable-sync",
                                 "--force-device-scale-factor=1",
                                 "--hide-scrollbars",
                                 "--user-data-dir=" + profile.getFullPathName() };
    arguments.addArray (task);
    juce::ChildProcess browser;
    output.clear();

    if (browser.start (arguments, streams))
    {
        // Reading comes before waiting, since a browser that fills the pipe would block and never
        // exit.
        output = browser.readAllProcessOutput();

        if (! browser.waitForProcessToFinish (timeoutMs))
            browser.kill();
    }
    else
    {
        output = "could not start " + program.getFullPathName();
    }

    // The browser has exited or been killed by now, so the profile is no longer needed.
    profile.deleteRecursively();
}

} // namespace prismara
