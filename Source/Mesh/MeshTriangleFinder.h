#pragma once

#include "Mesh/KeyIds.h"
#include "Geometry/TriangleGeometry.h"

#include <cstdint>
#include <vector>

namespace prismara
{

/** The mesh's triangle finding: the walk over a working list that holds every line twice, each
    position founding at most one triangle whose two other sides are later lines and which holds
    no centre.

    Instead of walking every triple of lines, indexes of lines by end point select the lines that
    could close a triangle, and where every centre is on a spot of its own the third vertex is
    found among the common neighbours of a line's two nodes. Centres are tested in single
    precision several at a time where that is exact. */
class MeshTriangleFinder
{
public:
    MeshTriangleFinder() = default;

    /** The triangles enclosed by the lines, each line bordering at most two, none holding a
        centre, in the order the walk over the lines finds them. */
    std::vector<Triangle> getTriangles (const std::vector<MeshLine>& lines, const NodeCentres& centres);

private:
    // A node's neighbours are the bits of one word.
    static_assert (meshNodeCount <= 64, "a node's neighbours fit in 64 bits");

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

        /** The earliest position that any of the cursors is at, after which each cursor at it
            moves on; INT_MAX when all are done. */
        static int takeEarliest (SlotCursor* cursors, int cursorCount);
    };

    bool indexLinesBetweenCentres (const std::vector<MeshLine>& lines);
    int firstLiveSlotAfter (int line, int slot) const;
    bool findTriangleAtCommonNeighbour (int slotI, const std::vector<MeshLine>& lines, std::vector<Triangle>& found,
                                        bool skipsAreExact);
    void indexLineEnds (const std::vector<MeshLine>& lines);
    bool findTriangleFor (int slot, const std::vector<MeshLine>& lines, std::vector<Triangle>& found,
                          bool skipsAreExact);
    bool closesTriangle (int slotI, int slotJ, int slotK, const std::vector<MeshLine>& lines, Triangle& triangle,
                         std::uint64_t& pointsKey, bool skipsAreExact) const;
    bool anyCentreInside (const Triangle& triangle, bool skipsAreExact) const;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeshTriangleFinder)
};

} // namespace prismara
