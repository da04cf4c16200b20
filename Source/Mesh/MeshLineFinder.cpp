#include "Mesh/MeshLineFinder.h"

#include "Geometry/CompilerSupport.h"
#include "Geometry/PointBounds.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace prismara
{

namespace
{
bool SharesEndPoint (const juce::Line<int>& a, const juce::Line<int>& b)
{
    return a.getStart() == b.getStart() || a.getStart() == b.getEnd() || a.getEnd() == b.getStart() ||
           a.getEnd() == b.getEnd();
}

// Directions are fractions of a turn in fixed point: a quarter turn is 2^24, a whole turn 26 bits.
constexpr std::uint32_t quarterTurn = 1u << 24;
constexpr std::uint32_t halfTurn = 2 * quarterTurn;
constexpr std::uint32_t fullTurnMask = 4 * quarterTurn - 1;

// The two nodes of each pair, in pair order.
struct NodePair
{
    size_t first = 0, second = 0;
};

constexpr std::array<NodePair, meshNodeCount*(meshNodeCount - 1) / 2> MakePairNodes()
{
    std::array<NodePair, meshNodeCount*(meshNodeCount - 1) / 2> pairs{};
    size_t pair = 0;

    for (size_t i = 0; i < (size_t)meshNodeCount; ++i)
    {
        for (size_t j = i + 1; j < (size_t)meshNodeCount; ++j, ++pair)
        {
            pairs[pair].first = i;
            pairs[pair].second = j;
        }
    }

    return pairs;
}

constexpr auto pairNodes = MakePairNodes();
} // namespace

MeshLineFinder::MeshLineFinder()
{
    kept.reserve ((size_t)candidateCount);
    sortedOrder.resize ((size_t)candidateCount);
}

std::vector<MeshLine> MeshLineFinder::getLines (const NodeCentres& nodeCentres)
{
    PointBounds bounds;
    for (const auto& centre : nodeCentres)
        bounds.add (centre);

    const bool skipsAreExact = bounds.keepsFloatExact();

    // Nodes on the same spot are one point.
    for (size_t i = 0; i < samePointAs.size(); ++i)
    {
        samePointAs[i] = (int)i;

        for (size_t j = 0; j < i; ++j)
        {
            if (nodeCentres[j] == nodeCentres[i])
            {
                samePointAs[i] = (int)j;
                break;
            }
        }
    }

    measureCandidates (nodeCentres);
    sortCandidates (*std::max_element (pairLengths.begin(), pairLengths.end()));
    kept.clear();

    if (skipsAreExact)
    {
        keptBetween.fill (-1);
        neighbourCount.fill (0);

        for (auto& directions : neighbourDirections)
            std::fill (directions.begin(), directions.begin() + sidesCountedTogether, INT_MAX);
        blockerCount = 0;
    }

    // In order of length from here on, so the greedy pass reads them one after another.
    for (size_t rank = 0; rank < (size_t)candidateCount; ++rank)
    {
        const auto pair = (size_t)sortedOrder[rank];
        const auto from = pairNodes[pair].first, to = pairNodes[pair].second;
        auto& line = ranked[rank];
        line.line = { nodeCentres[from], nodeCentres[to] };
        line.direction = pairDirections[pair];
        line.fromPoint = (std::uint8_t)samePointAs[from];
        line.toPoint = (std::uint8_t)samePointAs[to];
    }

    for (int rank = 0; rank < candidateCount; ++rank)
    {
        const auto& line = ranked[(size_t)rank];
        const bool blocked = skipsAreExact ? isBlockedByNearbyKeptLine (line) : isBlockedByAnyKeptLine (line);
        if (blocked)
            continue;

        kept.push_back (rank);

        if (skipsAreExact)
            addToIndexes (rank);
    }

    std::vector<MeshLine> lines;
    lines.reserve (kept.size());

    for (const int rank : kept)
        lines.push_back ({ pairLengths[(size_t)sortedOrder[(size_t)rank]], ranked[(size_t)rank].line });

    return lines;
}

PRISMARA_WIDEST_VECTORS void MeshLineFinder::measureCandidates (const NodeCentres& nodeCentres)
{
    // The lengths and rough directions of all pairs, a row of pairs with the same first node at
    // a time, so that the compiler can work on several at once.
    std::array<double, meshNodeCount> xs, ys;

    for (size_t n = 0; n < (size_t)meshNodeCount; ++n)
    {
        xs[n] = (double)nodeCentres[n].x;
        ys[n] = (double)nodeCentres[n].y;
    }

    size_t rowStart = 0;

    for (size_t i = 0; i < (size_t)meshNodeCount; ++i)
    {
        const size_t rowLength = (size_t)meshNodeCount - i - 1;

        for (size_t k = 0; k < rowLength; ++k)
        {
            const double dx = xs[i + 1 + k] - xs[i];
            const double dy = ys[i + 1 + k] - ys[i];
            pairLengths[rowStart + k] = (int)std::sqrt (dx * dx + dy * dy);

            // The direction as a fraction of a turn that grows with the angle, without
            // trigonometry; coincident points get 0.
            const double spread = std::abs (dx) + std::abs (dy);
            const double slope = dy / (spread + (double)(spread == 0));
            const double belowOrAbove = dy < 0 ? 4 + slope : slope;
            const double quarters = dx < 0 ? 2 - slope : belowOrAbove;
            pairDirections[rowStart + k] =
                (std::uint32_t) (std::int32_t) (quarters * (double)quarterTurn) & fullTurnMask;
        }

        rowStart += rowLength;
    }
}

void MeshLineFinder::sortCandidates (int maxLength)
{
    // Equal lengths keep their pair order, so the result never depends on the sort's whims.
    constexpr int countingSortLimit = 8192;

    if (maxLength < countingSortLimit)
    {
        lengthCounts.assign ((size_t)maxLength + 2, 0);

        for (const int length : pairLengths)
            ++lengthCounts[(size_t)length + 1];

        for (size_t length = 1; length < lengthCounts.size(); ++length)
            lengthCounts[length] += lengthCounts[length - 1];

        for (int index = 0; index < candidateCount; ++index)
            sortedOrder[(size_t)lengthCounts[(size_t)pairLengths[(size_t)index]]++] = index;

        return;
    }

    sortKeys.clear();

    for (int index = 0; index < candidateCount; ++index)
        sortKeys.push_back (((std::uint64_t)pairLengths[(size_t)index] << 32) | (std::uint32_t)index);

    std::sort (sortKeys.begin(), sortKeys.end());

    for (size_t rank = 0; rank < sortKeys.size(); ++rank)
        sortedOrder[rank] = (int)(sortKeys[rank] & 0xffffffffu);
}

bool MeshLineFinder::isBlockedByAnyKeptLine (const CandidateLine& candidate) const
{
    const auto& line = candidate.line;
    const auto asFloat = line.toFloat();

    for (const int index : kept)
    {
        const auto& keptLine = ranked[(size_t)index].line;

        if (! SharesEndPoint (line, keptLine) && asFloat.intersects (keptLine.toFloat()))
            return true;
    }

    return false;
}

bool MeshLineFinder::touchesWithoutSharedEnd (const CandidateLine& candidate, const CandidateLine& keptLine) noexcept
{
    const bool noSharedEnd = (candidate.fromPoint != keptLine.fromPoint) & (candidate.fromPoint != keptLine.toPoint) &
                             (candidate.toPoint != keptLine.fromPoint) & (candidate.toPoint != keptLine.toPoint);

    return noSharedEnd & crossesExactly (candidate.line, keptLine.line);
}

int MeshLineFinder::lineClosingGapAt (int point, int direction) const
{
    // The kept lines at a point split the plane around it into angular gaps, and a new line
    // from the point leaves through one of them. When a kept line joins the far ends of the
    // gap's two sides, the new line most likely crosses it. Directions are approximate, which
    // only changes which kept line is tested first.
    const int count = neighbourCount[(size_t)point];

    if (count < 2)
        return -1;

    // The sides are kept in order of direction: those before the new line's direction end
    // where the gap starts. Unused places hold a direction beyond every other, so the first
    // few sides are counted in one go whatever their number.
    const auto& directions = neighbourDirections[(size_t)point];
    int sidesBefore = 0;

    for (size_t n = 0; n < sidesCountedTogether; ++n)
        sidesBefore += (int)(directions[n] < direction);

    for (size_t n = sidesCountedTogether; n < (size_t)count; ++n)
        sidesBefore += (int)(directions[n] < direction);

    const auto& points = neighbours[(size_t)point];
    const int clockwiseSide = points[(size_t)(sidesBefore == 0 ? count - 1 : sidesBefore - 1)];
    const int counterClockwiseSide = points[(size_t)(sidesBefore == count ? 0 : sidesBefore)];
    return keptBetween[(size_t)(counterClockwiseSide * meshNodeCount + clockwiseSide)];
}

void MeshLineFinder::addSide (int point, int neighbour, int direction)
{
    auto& directions = neighbourDirections[(size_t)point];
    auto& points = neighbours[(size_t)point];
    size_t n = (size_t)neighbourCount[(size_t)point]++;

    for (; n > 0 && directions[n - 1] > direction; --n)
    {
        directions[n] = directions[n - 1];
        points[n] = points[n - 1];
    }

    directions[n] = direction;
    points[n] = neighbour;
}

bool MeshLineFinder::isBlockedByNearbyKeptLine (const CandidateLine& candidate) const
{
    // The gap at the start blocks six in seven candidates; testing the end's gap as well would
    // cost the lines that are kept more than it saves.
    if (candidate.fromPoint != candidate.toPoint)
    {
        const int atStart = lineClosingGapAt (candidate.fromPoint, (int)candidate.direction);

        if (atStart >= 0 && touchesWithoutSharedEnd (candidate, ranked[(size_t)atStart]))
            return true;
    }

    return crossesAnyBlocker (candidate);
}

PRISMARA_WIDEST_VECTORS bool MeshLineFinder::crossesAnyBlocker (const CandidateLine& candidate) const
{
    // The integer crossing rule in single precision, which is exact here (every product and
    // sum stays below 2^24), on every blocker and without branches, so the compiler can test
    // several lines at once. The signs of the products are exact even where their values are
    // not; the bounds compare magnitudes.
    const auto start = candidate.line.getStart().toFloat();
    const auto direction = (candidate.line.getEnd() - candidate.line.getStart()).toFloat();
    const float from = (float)candidate.fromPoint, to = (float)candidate.toPoint;
    const auto& b = blockers;
    int crossings = 0;

    for (size_t k = 0; k < blockerCount; ++k)
    {
        const float offsetX = start.x - b.startX[k], offsetY = start.y - b.startY[k];
        const float divisor = direction.x * b.directionY[k] - b.directionX[k] * direction.y;
        const float along1 = offsetY * b.directionX[k] - offsetX * b.directionY[k];
        const float along2 = offsetY * direction.x - offsetX * direction.y;
        const float range = std::abs (divisor);
        const bool within = (along1 * divisor >= 0.0f) & (along2 * divisor >= 0.0f) & (std::abs (along1) <= range) &
                            (std::abs (along2) <= range);
        const bool noSharedEnd =
            (from != b.fromPoint[k]) & (from != b.toPoint[k]) & (to != b.fromPoint[k]) & (to != b.toPoint[k]);
        crossings += (int)((divisor != 0.0f) & within & noSharedEnd);
    }

    return crossings != 0;
}

void MeshLineFinder::addToIndexes (int rank)
{
    // A line of zero length never blocks another, and a line between the same two points as one
    // already indexed blocks exactly what that one blocks.
    const auto& line = ranked[(size_t)rank];
    const int from = line.fromPoint;
    const int to = line.toPoint;

    if (from == to || keptBetween[(size_t)(from * meshNodeCount + to)] >= 0)
        return;

    keptBetween[(size_t)(from * meshNodeCount + to)] = keptBetween[(size_t)(to * meshNodeCount + from)] = rank;
    addSide (from, to, (int)line.direction);
    addSide (to, from, (int)(line.direction ^ halfTurn));

    const auto start = line.line.getStart();
    const auto end = line.line.getEnd();
    blockers.startX[blockerCount] = (float)start.x;
    blockers.startY[blockerCount] = (float)start.y;
    blockers.directionX[blockerCount] = (float)(end.x - start.x);
    blockers.directionY[blockerCount] = (float)(end.y - start.y);
    blockers.fromPoint[blockerCount] = (float)from;
    blockers.toPoint[blockerCount] = (float)to;
    ++blockerCount;
}

} // namespace prismara
