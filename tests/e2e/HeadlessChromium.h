#pragma once

#include <juce_graphics/juce_graphics.h>

namespace prismara
{

/** Debian's Chromium without a window: it loads an address in a window of a given size and saves
    what the window shows as a PNG file, or prints the page it loaded. Each run starts the browser
    afresh with an empty profile, so nothing of one page reaches the next. */
class HeadlessChromium
{
public:
    /** The "chromium" program on the PATH; a file that does not exist when there is none. */
    static juce::File find();

    explicit HeadlessChromium (juce::File program);

    /** The window's picture of the page at the address, also saved as the PNG file; a null image
        when the browser took none, with what it printed in getOutput(). */
    juce::Image screenshot (const juce::String& address, int width, int height, const juce::File& png);

    /** The page at the address as the browser holds it once loaded, serialised as HTML: what
        its parser made of the page. Empty when the browser printed nothing. */
    juce::String renderedDocument (const juce::String& address);

    /** What the browser printed during the last screenshot or document. */
    const juce::String& getOutput() const noexcept { return output; }

private:
    /** Runs the browser on a fresh profile with the arguments of the task, keeping what it
        printed on the streams in output. */
    void run (const juce::StringArray& task, int streams);

    juce::File program;
    juce::String output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadlessChromium)
};

} // namespace prismara
