#include "common/TriFormat.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace prismara
{

// The format's byte limits rest on how JUCE writes the editor's fractions: each is a
// single-precision quotient of a coordinate by the editor's width or height, carried as a double.
TEST (TriFormat, EveryFractionOfAnEditorNarrowerThan100000PixelsFitsTheFractionLimit)
{
    for (const int size : { 480, 640, 99999 })
    {
        size_t longest = 0;

        for (int coordinate = 0; coordinate <= size; ++coordinate)
        {
            const auto written = juce::JSON::toString (juce::var ((double)((float)coordinate / (float)size)));
            longest = std::max (longest, written.getNumBytesAsUTF8());
            ASSERT_LE (written.getNumBytesAsUTF8(), TriFormat::maxFractionBytes) << coordinate << " / " << size;
        }

        if (size == 99999)
        {
            EXPECT_EQ (longest, TriFormat::maxFractionBytes);
        }
    }
}

} // namespace prismara
