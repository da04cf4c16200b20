// libFuzzer target: any text given to the Tri viewer, whatever its bytes, is read without crashing
// or undefined behaviour, gives one of the reader's three answers, leaves the viewer empty when refused, and
// whatever was read can be painted.
#include "Guessing/GuesserComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstdlib>

using namespace prismara;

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

    // The bytes go into the string unchecked: a reply's text is valid UTF-8, but a string built
    // from raw bytes anywhere else may hold anything, a character cut off at the end included.
    auto& v = TheViewer();
    const auto answer =
        v.viewer.loadFromString (juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + size)));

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
