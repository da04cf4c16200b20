#pragma once

#include "Geometry/TriangleGeometry.h"

#include <cstdint>
#include <vector>

namespace prismara
{

/** The mesh's line finding: candidate lines between all pairs of node centres, shortest first,
    each kept when it crosses no line kept before it.

    Every candidate could be tested against every kept line; instead the kept line closing the
    angular gap that a candidate leaves its start through is tested first, as it blocks almost
    every blocked candidate, and the other kept lines are tested several at a time. Both rely
    on single-precision arithmetic being exact; where it is not, every kept line is tested with
    the float rule itself. */
class MeshLineFinder
{
public:
    MeshLineFinder();

    /** JUCE's segment intersection rule (`juce::Line<float>::intersects`, first segment first)
        in integer arithmetic, for segments that share no end point and whose coordinates keep
        single precision exact: there the two give the same answer on every pair. */
    static bool crossesExactly (const juce::Line<int>& first, const juce::Line<int>& second) noexcept
    {
        // The float rule divides these same integers: with exact operands its two parameters lie
        // in [0, 1] exactly when these quotients do. Written without branches: on random meshes
        // each outcome is a coin toss that the branch predictor would lose.
        const auto p1 = first.getStart(), p2 = first.getEnd(), p3 = second.getStart(), p4 = second.getEnd();
        const auto d1 = p2 - p1, d2 = p4 - p3;
        const int divisor = d1.x * d2.y - d2.x * d1.y;
        const int sign = divisor < 0 ? -1 : 1;
        const int along1 = sign * ((p1.y - p3.y) * d2.x - (p1.x - p3.x) * d2.y);
        const int along2 = sign * ((p1.y - p3.y) * d1.x - (p1.x - p3.x) * d1.y);
        const int range = sign * divisor;

        return (range != 0) & (along1 >= 0) & (along1 <= range) & (along2 >= 0) & (along2 <= range);
    }

    /** Candidate lines between all pairs of centres, shortest first (equal lengths in pair
        order), each kept when it crosses no line kept before it. */
    std::vector<MeshLine> getLines (const NodeCentres& centres);

private:
    // A candidate names its end points by node index in 8 bits.
    static_assert (meshNodeCount <= 256, "node indexes fit in a byte");

    struct CandidateLine
    {
        juce::Line<int> line;
        std::uint32_t direction;         // from start to end, a turn being 2^26
        std::uint8_t fromPoint, toPoint; // the lowest index of a node on the same spot
    };

    void measureCandidates (const NodeCentres& nodeCentres);
    void sortCandidates (int maxLength);
    bool isBlockedByAnyKeptLine (const CandidateLine& candidate) const;
    bool isBlockedByNearbyKeptLine (const CandidateLine& candidate) const;
    bool crossesAnyBlocker (const CandidateLine& candidate) const;
    int lineClosingGapAt (int point, int direction) const;
    static bool touchesWithoutSharedEnd (const CandidateLine& candidate, const CandidateLine& keptLine) noexcept;
    void addToIndexes (int rank);
    void addSide (int point, int neighbour, int direction);

    static constexpr int candidateCount = meshNodeCount * (meshNodeCount - 1) / 2;

    std::array<CandidateLine, candidateCount> ranked;         // in order of length
    std::array<int, candidateCount> pairLengths;              // in pair order
    std::array<std::uint32_t, candidateCount> pairDirections; // in pair order, a turn being 2^26
    std::vector<int> sortedOrder;
    std::vector<int> lengthCounts;
    std::vector<std::uint64_t> sortKeys;
    std::vector<int> kept; // ranks of the lines kept
    std::array<int, meshNodeCount> samePointAs;
    std::array<int, meshNodeCount * meshNodeCount> keptBetween; // a kept line's rank by its two points, or -1
    // The points joined to a point by kept lines, in order of direction.
    static constexpr size_t sidesCountedTogether = 8;
    std::array<std::array<int, meshNodeCount>, meshNodeCount> neighbours;
    std::array<std::array<int, meshNodeCount>, meshNodeCount> neighbourDirections; // below 2^26
    std::array<int, meshNodeCount> neighbourCount;
    // The kept lines that can block a later one (each pair of points once, no zero lengths),
    // in single precision, one array per field so that they can be tested several at a time.
    struct Blockers
    {
        std::array<float, candidateCount> startX, startY, directionX, directionY, fromPoint, toPoint;
    };
    Blockers blockers;
    size_t blockerCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeshLineFinder)
};

} // namespace prismara
