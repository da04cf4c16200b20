#pragma once

#include "Fit/PreviewErrorModel.h"

#include <cstdint>
#include <vector>

namespace prismara
{

/** The sums along every edge asked for so far, by its two end points in either order, so that an
    edge that many triangles and many tried moves share is summed once. The table only grows. */
class EdgeSumsCache
{
public:
    explicit EdgeSumsCache (const PreviewErrorModel& model);

    /** The model's sums along the edge, computed the first time they are asked for. */
    PreviewErrorModel::EdgeSums sumsAlong (juce::Point<int> a, juce::Point<int> b);

private:
    struct Slot
    {
        std::uint64_t key = 0; // none is 0: it would be an edge from the origin to itself
        PreviewErrorModel::EdgeSums sums;
    };

    Slot& slotFor (std::uint64_t key);
    void grow();

    const PreviewErrorModel& model;
    int bits = 15;
    std::vector<Slot> slots;
    size_t used = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EdgeSumsCache)
};

} // namespace prismara
