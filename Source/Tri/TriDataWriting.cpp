/*
 * Turns triangles into the JSON array that ReadTriData() takes back, with the version first
 * because the reader checks element 0 before any record.
 */
#include "Tri/TriDataWriting.h"

#include "common/TriFormat.h"

namespace prismara
{

juce::String WriteTriData (const std::vector<ColouredTriangle>& triangles, int width, int height)
{
    juce::Array<juce::var> triData{ TriFormat::version };

    for (const auto& [triangle, colour] : triangles)
    {
        juce::Array<juce::var> record;

        // Fractions are single-precision quotients, carried exactly as doubles.
        for (const auto& vertex : triangle)
        {
            // Dividing by the area makes the data independent of its size: x = 320 on a width of
            // 640 becomes 0.5.
            record.add ((double)((float)vertex.x / (float)width));
            record.add ((double)((float)vertex.y / (float)height));
        }

        record.add ((int)colour.getRed());
        record.add ((int)colour.getGreen());
        record.add ((int)colour.getBlue());
        triData.add (record);
    }

    return juce::JSON::toString (triData, true);
}

} // namespace prismara
