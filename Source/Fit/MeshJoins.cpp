/*
 * Decides whether one node can move without changing which nodes are joined, by keeping for every
 * dropped pair one kept line that rules it out. reset() builds the join tables, the lengths and
 * these blockers. keepsJoinsIfMoved() then applies a move to the centres and lengths, tests it and
 * takes it back, collecting the blockers that would change. moveAskedNode() commits that last
 * accepted move, so it must follow a question answered with true.
 */
#include "Fit/MeshJoins.h"

#include "Mesh/NodeMesh.h"
#include "Geometry/PointBounds.h"

#include <algorithm>
#include <cmath>

namespace prismara
{

MeshJoins::MeshJoins() = default;

MeshJoins::Pair MeshJoins::pairOf (int a, int b) noexcept
{
    // The lower node goes first, so both orders give one index: with N nodes, (7, 3) and (3, 7)
    // both give 3 * N + 7. Dividing by N gives back the first node, the remainder the second.
    return (Pair)(a < b ? a * meshNodeCount + b : b * meshNodeCount + a);
}

void MeshJoins::reset (const NodeCentres& newCentres, const std::vector<MeshLine>& lines)
{
    centres = newCentres;
    askedNode = -1;
    joined.fill (false);
    keptLines.clear();
    droppedLines.clear();

    for (auto* lists : { &neighbours, &droppedAt })
        for (auto& list : *lists)
            list.clear();

    PointBounds bounds;

    for (const auto& centre : centres)
        bounds.add (centre);

    // Sorting puts equal centres side by side, where adjacent_find sees them.
    auto sorted = centres;
    std::sort (sorted.begin(), sorted.end(), [] (auto a, auto b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    usable = bounds.keepsFloatExact() && std::adjacent_find (sorted.begin(), sorted.end()) == sorted.end();

    // Stops before the lines are matched to nodes by their centres, which needs every centre to be
    // distinct. Until the next reset, every move is then refused.
    if (! usable)
        return;

    for (const auto& meshLine : lines)
    {
        const auto a = NodeAt (centres, meshLine.line.getStart()), b = NodeAt (centres, meshLine.line.getEnd());
        joined[pairOf (a, b)] = true;
        keptLines.push_back ({ (std::uint8_t)a, (std::uint8_t)b });
        neighbours[(size_t)a].push_back ((std::uint8_t)b);
        neighbours[(size_t)b].push_back ((std::uint8_t)a);
    }

    // The blocker search below compares lengths, so all of them must be set first.
    for (int node = 0; node < meshNodeCount; ++node)
        setNodeLengths (node);

    for (int a = 0; a < meshNodeCount; ++a)
        for (int b = a + 1; b < meshNodeCount; ++b)
        {
            const auto pair = pairOf (a, b);

            if (joined[pair])
                continue;

            droppedLines.push_back ({ (std::uint8_t)a, (std::uint8_t)b });
            droppedAt[(size_t)a].push_back ((std::uint8_t)b);
            droppedAt[(size_t)b].push_back ((std::uint8_t)a);

            // The hint may be left from an earlier mesh; that does no harm, since findBlocker()
            // checks it against the current joins and centres before accepting it.
            if (! findBlocker (a, b, pair, blockers[pair]))
                usable = false; // not the mesh's own lines: no move is vouched for
        }
}

bool MeshJoins::keepsJoinsIfMoved (int node, juce::Point<int> to)
{
    askedNode = -1;
    askedBlockers.clear();

    // Two nodes on one spot would need the mesh's rules for shared spots.
    const auto lands = std::find (centres.begin(), centres.end(), to);

    // Landing on its own present spot is allowed.
    if (! usable || (lands != centres.end() && lands - centres.begin() != node))
        return false;

    PointBounds bounds;

    for (const auto& centre : centres)
        bounds.add (centre);

    bounds.add (to);

    if (! bounds.keepsFloatExact())
        return false;

    // The helpers read the centres and lengths from the members, so the move is made there for the
    // test and undone whatever the result.
    const auto from = centres[(size_t)node];
    centres[(size_t)node] = to;
    setNodeLengths (node);
    const auto keeps = movedNodeKeepsJoins (node);
    centres[(size_t)node] = from;
    setNodeLengths (node);

    // Only an accepted move is remembered; after a refusal askedNode stays -1 and there is nothing
    // to commit.
    if (keeps)
    {
        askedNode = node;
        askedPlace = to;
    }

    return keeps;
}

// The joins, neighbours and dropped lines need no update, because the accepted move leaves them as
// they are; only the position, the lengths and some blockers change.
void MeshJoins::moveAskedNode()
{
    jassert (askedNode >= 0);

    centres[(size_t)askedNode] = askedPlace;
    setNodeLengths (askedNode);

    for (const auto& [pair, blocker] : askedBlockers)
        blockers[pair] = blocker;

    askedNode = -1;
}

// Expects the node's centre and lengths to be those of the new place already.
bool MeshJoins::movedNodeKeepsJoins (int node)
{
    // The node's dropped lines must still be blocked.
    for (const auto other : droppedAt[(size_t)node])
        if (! reblock (node, other))
            return false;

    // Its kept lines may cross no other kept line; most lie far apart, which their bounds show.
    const auto at = centres[(size_t)node];
    const auto& ownEnds = neighbours[(size_t)node];

    for (const auto kept : keptLines)
    {
        // A line at the node itself shares that end with all the node's other lines, so it cannot
        // count as crossing them.
        if (kept.first == node || kept.second == node)
            continue;

        const auto start = centres[kept.first], end = centres[kept.second];
        const auto left = std::min (start.x, end.x), right = std::max (start.x, end.x);
        const auto top = std::min (start.y, end.y), bottom = std::max (start.y, end.y);

        for (const auto other : ownEnds)
        {
            const auto far = centres[other];

            if (std::max (at.x, far.x) < left || std::min (at.x, far.x) > right || std::max (at.y, far.y) < top ||
                std::min (at.y, far.y) > bottom || other == kept.first || other == kept.second)
                continue;

            if (NodeMesh::crossesExactly ({ at, far }, { start, end }))
                return false;
        }
    }

    // Lines elsewhere that one of the node's lines blocked.
    for (const auto [a, b] : droppedLines)
    {
        const auto blocker = blockers[pairOf (a, b)];

        // Dropped lines ending at the node were tested above. One whose blocker does not touch the
        // node keeps all four end points, and so its blocker.
        if (a != node && b != node && (blocker / meshNodeCount == node || blocker % meshNodeCount == node) &&
            ! reblock (a, b))
            return false;
    }

    return true;
}

bool MeshJoins::reblock (int a, int b)
{
    const auto pair = pairOf (a, b);
    Pair blocker;

    if (! findBlocker (a, b, blockers[pair], blocker))
        return false;

    // Noted rather than written to blockers, since a later check may still refuse the move.
    if (blocker != blockers[pair])
        askedBlockers.emplace_back (pair, blocker);

    return true;
}

bool MeshJoins::blocks (NodePair kept, int a, int b) const noexcept
{
    // The cheap tests on shared ends and order come before the exact crossing test.
    return kept.first != a && kept.first != b && kept.second != a && kept.second != b &&
           isEarlier (pairOf (kept.first, kept.second), pairOf (a, b)) &&
           NodeMesh::crossesExactly ({ centres[(size_t)a], centres[(size_t)b] },
                                     { centres[kept.first], centres[kept.second] });
}

bool MeshJoins::findBlocker (int a, int b, Pair hint, Pair& blocker) const
{
    const auto tryLine = [&] (int c, int d)
    {
        // Gap ends are -1 for a node without neighbours and equal for a node with just one;
        // neither makes a line.
        if (c < 0 || d < 0 || c == d || ! joined[pairOf (c, d)] ||
            ! blocks ({ (std::uint8_t)c, (std::uint8_t)d }, a, b))
            return false;

        blocker = pairOf (c, d);
        return true;
    };

    // The last blocker most often still blocks; otherwise the line across the gap between the
    // kept lines that the candidate leaves one of its ends through, which closes the triangle
    // that it must leave by; only then every kept line.
    if (tryLine (hint / meshNodeCount, hint % meshNodeCount))
        return true;

    for (const auto& [end, otherEnd] : { std::pair{ a, b }, std::pair{ b, a } })
        if (const auto [left, right] = gapTowards (end, centres[(size_t)otherEnd]); tryLine (left, right))
            return true;

    const auto found =
        std::find_if (keptLines.begin(), keptLines.end(), [&] (NodePair kept) { return blocks (kept, a, b); });

    if (found == keptLines.end())
        return false;

    blocker = pairOf (found->first, found->second);
    return true;
}

// The target must differ from the node's centre, or the angle would divide by zero.
std::pair<int, int> MeshJoins::gapTowards (int node, juce::Point<int> target) const
{
    // The neighbours whose directions come first when turning from the target's direction one
    // way and the other, by a rough angle that grows steadily with the true one.
    const auto angleOf = [] (juce::Point<int> d)
    {
        const auto spread = (float)(std::abs (d.x) + std::abs (d.y));
        const auto slope = (float)d.y / spread;
        // Runs from 0 up to 4 for a full turn: (1, 0) gives 0, (0, 1) gives 1, (-1, 0) gives 2 and
        // (0, -1) gives 3.
        return d.x >= 0 ? (d.y >= 0 ? slope : 4.0f + slope) : 2.0f - slope;
    };

    const auto from = centres[(size_t)node];
    const auto base = angleOf (target - from);
    std::pair<int, int> gap{ -1, -1 };
    // Both start outside the range of turns, so the first neighbour sets both ends of the gap.
    auto leastTurn = 5.0f, mostTurn = -1.0f;

    for (const auto other : neighbours[(size_t)node])
    {
        auto turn = angleOf (centres[other] - from) - base;
        // Wraps a negative turn round: from base 3 to angle 1 is -2, which becomes 2.
        turn += turn < 0.0f ? 4.0f : 0.0f;

        if (turn < leastTurn)
        {
            leastTurn = turn;
            gap.first = other;
        }

        if (turn > mostTurn)
        {
            mostTurn = turn;
            gap.second = other;
        }
    }

    return gap;
}

bool MeshJoins::isEarlier (Pair a, Pair b) const noexcept
{
    // The pair number settles equal lengths, so two different pairs always have a definite order.
    return lengths[a] != lengths[b] ? lengths[a] < lengths[b] : a < b;
}

void MeshJoins::setNodeLengths (int node)
{
    const auto from = centres[(size_t)node];

    for (int other = 0; other < meshNodeCount; ++other)
    {
        const auto dx = (double)centres[(size_t)other].x - from.x, dy = (double)centres[(size_t)other].y - from.y;
        // The length is cut to a whole number, so offsets (3, 4) and (3, 5) both count as 5 and
        // fall to pair order.
        lengths[pairOf (node, other)] = (int)std::sqrt (dx * dx + dy * dy);
    }
}

} // namespace prismara
