#pragma once

#include <juce_graphics/juce_graphics.h>

/** Debian's Chromium without a window: it loads an address in a window of a given size and saves
    what the window shows as a PNG file. Each screenshot starts the browser afresh with an empty
    profile, so nothing of one page reaches the next. */
class HeadlessChromium
{
public:
    /** The "chromium" program on the PATH; a file that does not exist when there is none. */
    static juce::File find();

    explicit HeadlessChromium (juce::File program);

    /** The window's picture of the page at the address, also saved as the PNG file; a null image
        when the browser took none, with what it printed in getOutput(). */
    juce::Image screenshot (const juce::String& address, int width, int height, const juce::File& png);

    /** What the browser printed during the last screenshot. */
    const juce::String& getOutput() const noexcept { return output; }

private:
    juce::File program;
    juce::String output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadlessChromium)
};
