// libFuzzer target: any text given to the Tri viewer is read without crashing or undefined
// behaviour, gives one of the reader's three answers, leaves the viewer empty when refused, and
// whatever was read can be painted.
#include "Guessing/GuesserComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace
{
struct Viewer
{
    Viewer() { viewer.setSize (640, 480); }

    juce::ScopedJuceInitialiser_GUI juce;
    GuesserComponent viewer;
    juce::Image image{ juce::Image::RGB, 640, 480, true };
};

// Never destroyed: JUCE's own statics may be gone by the time exit handlers would run it.
Viewer& TheViewer()
{
    static auto* viewer = new Viewer();
    return *viewer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);

    // Texts arrive as JUCE strings, which hold valid UTF-8.
    if (size > INT_MAX || ! juce::CharPointer_UTF8::isValidString (text, (int)size))
        return 0;

    auto& v = TheViewer();
    const auto answer = v.viewer.loadFromString (juce::String::fromUTF8 (text, (int)size));

    if (answer.isNotEmpty())
    {
        if (answer != "Error parsing data" && answer != "Data is too old to load")
            std::abort();

        if (! v.viewer.getLoadedTriangles().empty())
            std::abort();
    }

    juce::Graphics g (v.image);
    v.viewer.paint (g);
    return 0;
}
