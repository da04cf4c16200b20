#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <climits>

namespace prismara
{

/** The bounding box of a set of points, and whether single-precision geometry on them is exact:
    with coordinate differences of at most 2048, every product and sum of the crossing and
    point-in-triangle tests is an integer below 2^24, so their results equal exact ones. */
struct PointBounds
{
    static constexpr long long maxExactSpan = 2048;
    static constexpr long long maxExactMagnitude = 1 << 23;

    // Each of those tests subtracts two products of two coordinate differences.
    static_assert (2 * maxExactSpan * maxExactSpan <= 1 << 24, "the exact span keeps every product below 2^24");

    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;

    void add (juce::Point<int> p)
    {
        minX = std::min (minX, p.x);
        minY = std::min (minY, p.y);
        maxX = std::max (maxX, p.x);
        maxY = std::max (maxY, p.y);
    }

    bool keepsFloatExact() const
    {
        return (long long)maxX - minX <= maxExactSpan && (long long)maxY - minY <= maxExactSpan &&
               minX > -maxExactMagnitude && maxX < maxExactMagnitude && minY > -maxExactMagnitude &&
               maxY < maxExactMagnitude;
    }
};

} // namespace prismara
