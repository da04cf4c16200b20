#pragma once

#include "Geometry/TriangleGeometry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace prismara
{

/** Which pairs of nodes the mesh joins by a line, and whether moving one node would keep
    exactly those joins, found without computing the mesh again.

    The mesh keeps a candidate line exactly when no line kept before it in its order (shorter,
    or as long and earlier in pair order) crosses it. So a set of joins is the mesh's own when
    no two kept lines cross and every other candidate is crossed by an earlier kept line, its
    blocker. A move changes only the lines at the moved node: the test looks at those, against
    every kept line, and at the candidates whose blocker was one of them. It needs the centres
    apart from each other and within a span where the mesh's arithmetic is exact. */
class MeshJoins
{
public:
    MeshJoins();

    /** Takes the centres and the lines that the mesh keeps between them. */
    void reset (const NodeCentres& centres, const std::vector<MeshLine>& lines);

    /** Whether the mesh would join the same pairs of nodes if the node moved to the point. */
    bool keepsJoinsIfMoved (int node, juce::Point<int> to);

    /** Moves the node to the point last asked about, for which the joins stay. */
    void moveAskedNode();

private:
    using Pair = std::uint16_t; // first node * meshNodeCount + second node, first below second

    struct NodePair
    {
        std::uint8_t first, second;
    };

    static Pair pairOf (int a, int b) noexcept;
    bool isEarlier (Pair a, Pair b) const noexcept;
    bool blocks (NodePair kept, int a, int b) const noexcept;
    bool findBlocker (int a, int b, Pair hint, Pair& blocker) const;
    std::pair<int, int> gapTowards (int node, juce::Point<int> target) const;
    bool movedNodeKeepsJoins (int node);
    bool reblock (int a, int b);
    void setNodeLengths (int node);

    NodeCentres centres{};
    std::array<int, meshNodeCount * meshNodeCount> lengths{};
    std::array<bool, meshNodeCount * meshNodeCount> joined{};
    std::array<Pair, meshNodeCount * meshNodeCount> blockers{}; // for the pairs not joined
    std::vector<NodePair> keptLines, droppedLines;
    std::array<std::vector<std::uint8_t>, meshNodeCount> neighbours; // joined to each node
    std::array<std::vector<std::uint8_t>, meshNodeCount> droppedAt;  // not joined to each node
    bool usable = false;

    // The move last asked about, with the blockers that it would change.
    int askedNode = -1;
    juce::Point<int> askedPlace;
    std::vector<std::pair<Pair, Pair>> askedBlockers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeshJoins)
};

} // namespace prismara
