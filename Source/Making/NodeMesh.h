#pragma once

#include "Making/TriangleGeometry.h"

#include <cstdint>
#include <vector>

/** Computes the mesh's lines and triangles from the node centres, fast enough for every drag step.

    The results are exactly those of the plain algorithm (every candidate line tested against
    every shorter kept line; every triple of lines walked in order), in the same order. Only tests
    that cannot succeed are skipped or made cheaper: the kept line closing the angular gap that a
    candidate leaves through is tested first, the other kept lines are tested several at a time,
    and indexes of lines by end point select the lines that could close a triangle. These rely on
    single-precision arithmetic being exact, which holds while all coordinates lie within a span
    of 2048 pixels; beyond that every kept line and every centre is tested with the float rules
    themselves. Working storage is reused between calls, so a recompute allocates only its
    results. */
class NodeMesh
{
public:
    NodeMesh();
    ~NodeMesh();

    /** JUCE's segment intersection rule (`juce::Line<float>::intersects`, first segment first)
        in integer arithmetic, for segments that share no end point and whose coordinates keep
        single precision exact: there the two give the same answer on every pair. */
    static bool crossesExactly (const juce::Line<int>& first, const juce::Line<int>& second) noexcept;

    /** Candidate lines between all pairs of centres, shortest first (equal lengths in pair
        order), each kept when it crosses no line kept before it. */
    std::vector<MeshLine> getLines (const NodeCentres& centres);

    /** The triangles enclosed by the lines, each line bordering at most two, none holding a
        centre, in the order the walk over the lines finds them. */
    std::vector<Triangle> getTriangles (const std::vector<MeshLine>& lines, const NodeCentres& centres);

private:
    struct CandidateLine
    {
        juce::Line<int> line;
        std::uint32_t direction;         // from start to end, a turn being 2^26
        std::uint8_t fromPoint, toPoint; // the lowest index of a node on the same spot
    };

    /** Maps 64-bit keys to dense ids 0, 1, 2, ...; emptied in constant time. */
    struct KeyIds
    {
        void reset (size_t expectedKeys);
        int find (std::uint64_t key) const;
        int findOrAdd (std::uint64_t key);

        std::vector<std::uint64_t> keys;
        std::vector<std::uint32_t> generations;
        std::vector<int> ids;
        std::uint32_t generation = 0;
        int count = 0;
        size_t mask = 0;
    };

    /** Visits the positions of a list of lines in the doubled working list: the list's own
        positions first, then the same ones in the second copy. */
    struct SlotCursor
    {
        const int* lines = nullptr;
        int count = 0;
        int copyOffset = 0;
        int position = 0;

        void startAfter (int slot);
        bool done() const { return position >= 2 * count; }
        int slot() const { return position < count ? lines[position] : lines[position - count] + copyOffset; }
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

    bool indexLinesBetweenCentres (const std::vector<MeshLine>& lines);
    int firstLiveSlotAfter (int line, int slot) const;
    bool findTriangleAtCommonNeighbour (int slotI, const std::vector<MeshLine>& lines, std::vector<Triangle>& found);
    void indexLineEnds (const std::vector<MeshLine>& lines);
    bool findTriangleFor (int slot, const std::vector<MeshLine>& lines, std::vector<Triangle>& found);
    bool closesTriangle (int slotI, int slotJ, int slotK, const std::vector<MeshLine>& lines, Triangle& triangle,
                         std::uint64_t& pointsKey) const;
    bool anyCentreInside (const Triangle& triangle) const;

    static constexpr int candidateCount = meshNodeCount * (meshNodeCount - 1) / 2;

    // Lines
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
    bool skipsAreExact = false;

    // Triangles
    NodeCentres centres;
    std::array<float, meshNodeCount> centreXs, centreYs;
    int lineCount = 0;
    int lineOf (int slot) const { return slot < lineCount ? slot : slot - lineCount; }
    std::vector<int> startPoint, endPoint;
    KeyIds pointIds, pairIds, foundTriangles;
    std::vector<int> linePair, fillPositions;
    std::vector<int> pointOffsets, pointLines, pairOffsets, pairLines;
    std::vector<char> alive;
    std::array<int, meshNodeCount * meshNodeCount> lineBetween; // a line's index by its two nodes, or -1
    std::array<std::uint64_t, meshNodeCount> neighbourMasks;    // the nodes joined to a node by lines
    std::vector<char> lineFailed;
    KeyIds classIds;
    std::vector<int> lineClass, classTriedAt, classCheckedAt;
    std::vector<char> classFailed;
    int searchCount = 0, checkCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeMesh)
};
