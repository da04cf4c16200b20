#pragma once

#include "Geometry/TriangleGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace prismara
{

/** How far the preview of a mesh lies from the picture, one triangle at a time: each triangle is
    filled with the colour of the colour source at its centroid, the rest of the picture stays
    black, and the distance is the summed squared difference over red, green and blue.

    A pixel belongs to a triangle when its centre does, a centre on an edge only when the edge
    is the triangle's left one on that row; so triangles that share an edge never share a pixel,
    and the shares of a mesh's triangles add up to its whole error. Running sums along each row
    of the picture give, for each edge, the sums of everything left of it on the rows it
    crosses; a triangle's sums are its right edges' less its left edges', so an edge shared by
    triangles is summed once for all of them. */
class PreviewErrorModel
{
public:
    /** The picture must have at most maxPixels pixels. */
    PreviewErrorModel (const juce::Image& picture, const juce::Image& colourSource);

    /** Over the rows that an edge crosses, the pixels left of it: the sums of their red, green
        and blue, and how many. The same whichever way round the edge is given. */
    struct EdgeSums
    {
        std::int32_t red = 0, green = 0, blue = 0, count = 0;
    };

    /** The largest picture whose sums stay exact: the sums of three edges, each at most all of
        one channel's values, fit in 31 bits. */
    static constexpr long long maxPixels = ((1LL << 31) - 1) / (3 * 255);

    EdgeSums sumsAlong (juce::Point<int> a, juce::Point<int> b) const;

    /** The error of an all-black preview: the picture's own squared sum. */
    double blackError() const noexcept { return squaredSum; }

    /** What filling the triangle with its colour changes in the error of a black preview. */
    double shareOf (const Triangle&) const;

    /** The same from the sums along its sides 0-1, 1-2 and 2-0. */
    double shareOf (const Triangle&, const EdgeSums& side01, const EdgeSums& side12, const EdgeSums& side20) const;

    /** The colour that the triangle takes, as the editor samples it; black outside the source. */
    juce::PixelRGB colourOf (const Triangle&) const;

private:
    EdgeSums sumsUnder (const Triangle&, const EdgeSums& side01, const EdgeSums& side12, const EdgeSums& side20) const;
    double shareOf (const Triangle&, const EdgeSums& sums) const;

    int width = 0, height = 0;
    // Per row, for each of its width + 1 columns, the sums of red, green and blue of the pixels
    // left of it and their count: laid out as an edge's sums, so that a row adds in one go.
    std::vector<EdgeSums> rowSums;
    juce::Image colourSource;
    juce::Image::BitmapData colourPixels;
    double squaredSum = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewErrorModel)
};

} // namespace prismara
