#include "Making/NodeMesh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#if defined(__x86_64__) && defined(__GNUC__)
// Loops over all kept lines or all centres run twice as wide where the processor can.
#define PRISMARA_WIDEST_VECTORS __attribute__ ((target_clones ("avx2", "default")))
#else
#define PRISMARA_WIDEST_VECTORS
#endif

namespace
{
/** The bounding box of a set of points, and whether single-precision geometry on them is exact:
    with coordinate differences of at most 2048, every product and sum of the crossing and
    point-in-triangle tests is an integer below 2^24, so their results equal exact ones. */
struct PointBounds
{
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
        constexpr long long maxSpan = 2048;
        constexpr long long maxMagnitude = 1 << 23;
        return (long long)maxX - minX <= maxSpan && (long long)maxY - minY <= maxSpan && minX > -maxMagnitude &&
               maxX < maxMagnitude && minY > -maxMagnitude && maxY < maxMagnitude;
    }
};

std::uint64_t PointKey (juce::Point<int> p)
{
    return ((std::uint64_t) (std::uint32_t)p.x << 32) | (std::uint32_t)p.y;
}

std::uint64_t PairKey (int a, int b)
{
    return ((std::uint64_t)std::min (a, b) << 32) | (std::uint32_t)std::max (a, b);
}

std::uint64_t TripleKey (int a, int b, int c)
{
    if (a > b)
        std::swap (a, b);
    if (b > c)
        std::swap (b, c);
    if (a > b)
        std::swap (a, b);
    return ((std::uint64_t)a << 42) | ((std::uint64_t)b << 21) | (std::uint64_t)c;
}

bool SharesEndPoint (const juce::Line<int>& a, const juce::Line<int>& b)
{
    return a.getStart() == b.getStart() || a.getStart() == b.getEnd() || a.getEnd() == b.getStart() ||
           a.getEnd() == b.getEnd();
}

bool IsDegenerate (const Triangle& t)
{
    const auto ab = t[1] - t[0];
    const auto at = t[2] - t[0];
    return (long long)ab.x * at.y - (long long)ab.y * at.x == 0;
}

int FirstSetBit (std::uint64_t bits)
{
    return __builtin_ctzll (bits);
}

constexpr std::uint32_t fullTurnMask = (1u << 26) - 1;
constexpr std::uint32_t halfTurn = 1u << 25;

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

NodeMesh::NodeMesh()
{
    kept.reserve ((size_t)candidateCount);
    sortedOrder.resize ((size_t)candidateCount);
}

NodeMesh::~NodeMesh() = default;

//==============================================================================
std::vector<MeshLine> NodeMesh::getLines (const NodeCentres& nodeCentres)
{
    PointBounds bounds;
    for (const auto& centre : nodeCentres)
        bounds.add (centre);

    skipsAreExact = bounds.keepsFloatExact();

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

PRISMARA_WIDEST_VECTORS void NodeMesh::measureCandidates (const NodeCentres& nodeCentres)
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
            pairDirections[rowStart + k] = (std::uint32_t) (std::int32_t) (quarters * (double)(1 << 24)) & fullTurnMask;
        }

        rowStart += rowLength;
    }
}

void NodeMesh::sortCandidates (int maxLength)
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

bool NodeMesh::crossesExactly (const juce::Line<int>& first, const juce::Line<int>& second) noexcept
{
    // The float rule divides these same integers: with exact operands its two parameters lie in
    // [0, 1] exactly when these quotients do. Written without branches: on random meshes each
    // outcome is a coin toss that the branch predictor would lose.
    const auto p1 = first.getStart(), p2 = first.getEnd(), p3 = second.getStart(), p4 = second.getEnd();
    const auto d1 = p2 - p1, d2 = p4 - p3;
    const int divisor = d1.x * d2.y - d2.x * d1.y;
    const int sign = divisor < 0 ? -1 : 1;
    const int along1 = sign * ((p1.y - p3.y) * d2.x - (p1.x - p3.x) * d2.y);
    const int along2 = sign * ((p1.y - p3.y) * d1.x - (p1.x - p3.x) * d1.y);
    const int range = sign * divisor;

    return (range != 0) & (along1 >= 0) & (along1 <= range) & (along2 >= 0) & (along2 <= range);
}

bool NodeMesh::isBlockedByAnyKeptLine (const CandidateLine& candidate) const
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

bool NodeMesh::touchesWithoutSharedEnd (const CandidateLine& candidate, const CandidateLine& keptLine) noexcept
{
    const bool noSharedEnd = (candidate.fromPoint != keptLine.fromPoint) & (candidate.fromPoint != keptLine.toPoint) &
                             (candidate.toPoint != keptLine.fromPoint) & (candidate.toPoint != keptLine.toPoint);

    return noSharedEnd & crossesExactly (candidate.line, keptLine.line);
}

int NodeMesh::lineClosingGapAt (int point, int direction) const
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

void NodeMesh::addSide (int point, int neighbour, int direction)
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

bool NodeMesh::isBlockedByNearbyKeptLine (const CandidateLine& candidate) const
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

PRISMARA_WIDEST_VECTORS bool NodeMesh::crossesAnyBlocker (const CandidateLine& candidate) const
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

void NodeMesh::addToIndexes (int rank)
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

//==============================================================================
std::vector<Triangle> NodeMesh::getTriangles (const std::vector<MeshLine>& lines, const NodeCentres& nodeCentres)
{
    centres = nodeCentres;
    lineCount = (int)lines.size();

    for (size_t n = 0; n < centres.size(); ++n)
    {
        centreXs[n] = (float)centres[n].x;
        centreYs[n] = (float)centres[n].y;
    }

    PointBounds bounds;
    for (const auto& centre : centres)
        bounds.add (centre);
    for (const auto& line : lines)
    {
        bounds.add (line.line.getStart());
        bounds.add (line.line.getEnd());
    }

    skipsAreExact = bounds.keepsFloatExact();
    alive.assign ((size_t)(2 * lineCount), 1);
    foundTriangles.reset ((size_t)lineCount);
    // A triangle takes three of the working list's positions.
    std::vector<Triangle> found;
    found.reserve ((size_t)(2 * lineCount / 3));

    if (indexLinesBetweenCentres (lines))
    {
        // Each line is its own class here: a line whose first position found nothing makes its
        // second position find nothing too.
        lineFailed.assign ((size_t)lineCount, 0);

        for (int slot = 0; slot < 2 * lineCount; ++slot)
        {
            auto& failed = lineFailed[(size_t)lineOf (slot)];

            if (alive[(size_t)slot] && ! failed && ! findTriangleAtCommonNeighbour (slot, lines, found))
                failed = 1;
        }

        return found;
    }

    indexLineEnds (lines);

    // Each line appears twice in the working list, so it can border two triangles. A position
    // is only ever searched once: after a triangle is found there, the list has moved up and
    // the next position holds the next remaining line.

    // A position whose line class found no triangle is followed by positions of that class
    // that can only find less: fewer live lines after them and more triangles already taken.
    for (int slot = 0; slot < 2 * lineCount; ++slot)
    {
        auto& failed = classFailed[(size_t)lineClass[(size_t)lineOf (slot)]];

        if (alive[(size_t)slot] && ! failed && ! findTriangleFor (slot, lines, found))
            failed = 1;
    }

    return found;
}

bool NodeMesh::indexLinesBetweenCentres (const std::vector<MeshLine>& lines)
{
    // The common case: every centre on a spot of its own, and every line joining two of them,
    // no two lines the same pair. Then a point is a node and a line is known by its two nodes.
    pointIds.reset ((size_t)meshNodeCount);

    for (const auto& centre : centres)
        pointIds.findOrAdd (PointKey (centre));

    if (pointIds.count != meshNodeCount)
        return false;

    startPoint.resize ((size_t)lineCount);
    endPoint.resize ((size_t)lineCount);
    lineBetween.fill (-1);
    neighbourMasks.fill (0);

    for (int l = 0; l < lineCount; ++l)
    {
        const int from = pointIds.find (PointKey (lines[(size_t)l].line.getStart()));
        const int to = pointIds.find (PointKey (lines[(size_t)l].line.getEnd()));

        if (from < 0 || to < 0 || from == to || lineBetween[(size_t)(from * meshNodeCount + to)] >= 0)
            return false;

        startPoint[(size_t)l] = from;
        endPoint[(size_t)l] = to;
        lineBetween[(size_t)(from * meshNodeCount + to)] = lineBetween[(size_t)(to * meshNodeCount + from)] = l;
        neighbourMasks[(size_t)from] |= std::uint64_t{ 1 } << to;
        neighbourMasks[(size_t)to] |= std::uint64_t{ 1 } << from;
    }

    return true;
}

int NodeMesh::firstLiveSlotAfter (int line, int slot) const
{
    if (line > slot && alive[(size_t)line])
        return line;

    const int secondCopy = line + lineCount;
    return secondCopy > slot && alive[(size_t)secondCopy] ? secondCopy : INT_MAX;
}

bool NodeMesh::findTriangleAtCommonNeighbour (int slotI, const std::vector<MeshLine>& lines,
                                              std::vector<Triangle>& found)
{
    // With lines known by their nodes, the walk's second side J is a line from A or B to a
    // node C joined to both, and its third side K the line from C to the other end. For each
    // such line the walk tries only its first live position after I, and takes the first live
    // position of the third side after that. The walk keeps the earliest J whose triangle is
    // new and holds no centre.
    const int lineI = lineOf (slotI);
    const int pointA = startPoint[(size_t)lineI];
    const int pointB = endPoint[(size_t)lineI];

    struct Closing
    {
        int slotJ, slotK, pointC;
    };
    std::array<Closing, 2 * meshNodeCount> closings;
    int closingCount = 0;

    for (auto common = neighbourMasks[(size_t)pointA] & neighbourMasks[(size_t)pointB]; common != 0;
         common &= common - 1)
    {
        const int pointC = FirstSetBit (common);
        const int fromA = lineBetween[(size_t)(pointA * meshNodeCount + pointC)];
        const int fromB = lineBetween[(size_t)(pointB * meshNodeCount + pointC)];

        for (const auto& [side, third] : { std::pair{ fromA, fromB }, std::pair{ fromB, fromA } })
        {
            const int slotJ = firstLiveSlotAfter (side, slotI);
            const int slotK = slotJ == INT_MAX ? INT_MAX : firstLiveSlotAfter (third, slotJ);

            if (slotK != INT_MAX)
                closings[(size_t)closingCount++] = { slotJ, slotK, pointC };
        }
    }

    std::sort (closings.begin(), closings.begin() + closingCount,
               [] (const Closing& x, const Closing& y) { return x.slotJ < y.slotJ; });

    for (int n = 0; n < closingCount; ++n)
    {
        const auto& closing = closings[(size_t)n];
        const auto& sideI = lines[(size_t)lineI].line;
        const Triangle triangle{ sideI.getStart(), sideI.getEnd(), centres[(size_t)closing.pointC] };
        const auto pointsKey = TripleKey (pointA, pointB, closing.pointC);

        if (foundTriangles.find (pointsKey) >= 0 || anyCentreInside (triangle))
            continue;

        found.push_back (triangle);
        foundTriangles.findOrAdd (pointsKey);
        alive[(size_t)slotI] = alive[(size_t)closing.slotJ] = alive[(size_t)closing.slotK] = 0;
        return true;
    }

    return false;
}

void NodeMesh::indexLineEnds (const std::vector<MeshLine>& lines)
{
    // Points are numbered by coordinates, so nodes on the same spot are one point.
    pointIds.reset ((size_t)(2 * lineCount));
    startPoint.resize ((size_t)lineCount);
    endPoint.resize ((size_t)lineCount);

    // Lines between the same two points in the same direction are one class: every test of
    // the triangle search gives the same answer for all lines of a class.
    classIds.reset ((size_t)lineCount);
    lineClass.resize ((size_t)lineCount);

    for (int l = 0; l < lineCount; ++l)
    {
        startPoint[(size_t)l] = pointIds.findOrAdd (PointKey (lines[(size_t)l].line.getStart()));
        endPoint[(size_t)l] = pointIds.findOrAdd (PointKey (lines[(size_t)l].line.getEnd()));
        lineClass[(size_t)l] =
            classIds.findOrAdd (((std::uint64_t)startPoint[(size_t)l] << 32) | (std::uint32_t)endPoint[(size_t)l]);
    }

    classFailed.assign ((size_t)classIds.count, 0);
    classTriedAt.assign ((size_t)classIds.count, -1);
    classCheckedAt.assign ((size_t)classIds.count, -1);
    searchCount = 0;
    checkCount = 0;

    // Lines by end point, and lines by their unordered pair of distinct end points, each list
    // in ascending order of line.
    pointOffsets.assign ((size_t)pointIds.count + 1, 0);
    pairIds.reset ((size_t)lineCount);
    linePair.resize ((size_t)lineCount);

    for (int l = 0; l < lineCount; ++l)
    {
        const int from = startPoint[(size_t)l];
        const int to = endPoint[(size_t)l];
        ++pointOffsets[(size_t)from + 1];

        if (from != to)
            ++pointOffsets[(size_t)to + 1];

        linePair[(size_t)l] = from != to ? pairIds.findOrAdd (PairKey (from, to)) : -1;
    }

    pairOffsets.assign ((size_t)pairIds.count + 1, 0);

    for (const int pair : linePair)
        if (pair >= 0)
            ++pairOffsets[(size_t)pair + 1];

    std::partial_sum (pointOffsets.begin(), pointOffsets.end(), pointOffsets.begin());
    std::partial_sum (pairOffsets.begin(), pairOffsets.end(), pairOffsets.begin());

    pointLines.resize ((size_t)pointOffsets.back());
    fillPositions.assign (pointOffsets.begin(), pointOffsets.end() - 1);

    for (int l = 0; l < lineCount; ++l)
    {
        const int from = startPoint[(size_t)l];
        const int to = endPoint[(size_t)l];
        pointLines[(size_t)fillPositions[(size_t)from]++] = l;

        if (from != to)
            pointLines[(size_t)fillPositions[(size_t)to]++] = l;
    }

    pairLines.resize ((size_t)pairOffsets.back());
    fillPositions.assign (pairOffsets.begin(), pairOffsets.end() - 1);

    for (int l = 0; l < lineCount; ++l)
        if (linePair[(size_t)l] >= 0)
            pairLines[(size_t)fillPositions[(size_t)linePair[(size_t)l]]++] = l;
}

bool NodeMesh::findTriangleFor (int slotI, const std::vector<MeshLine>& lines, std::vector<Triangle>& found)
{
    const int lineI = lineOf (slotI);
    const int pointA = startPoint[(size_t)lineI];
    const int pointB = endPoint[(size_t)lineI];
    const int search = ++searchCount;
    classTriedAt[(size_t)lineClass[(size_t)lineI]] = search;

    // The second side is any later line through A or B, in working-list order.
    SlotCursor throughAB[2];
    const int endCount = pointA == pointB ? 1 : 2;
    const int ends[2] = { pointA, pointB };

    for (int e = 0; e < endCount; ++e)
    {
        const int first = pointOffsets[(size_t)ends[e]];
        throughAB[e] = { pointLines.data() + first, pointOffsets[(size_t)ends[e] + 1] - first, lineCount, 0 };
        throughAB[e].startAfter (slotI);
    }

    for (;;)
    {
        int slotJ = INT_MAX;
        for (int e = 0; e < endCount; ++e)
            if (! throughAB[e].done())
                slotJ = std::min (slotJ, throughAB[e].slot());

        if (slotJ == INT_MAX)
            return false;

        for (int e = 0; e < endCount; ++e)
            if (! throughAB[e].done() && throughAB[e].slot() == slotJ)
                ++throughAB[e].position;

        const int lineJ = lineOf (slotJ);

        // A second side of a class already tried for this position finds a subset of what the
        // first found; the class of the founding line itself is the same line and is skipped.
        if (! alive[(size_t)slotJ])
            continue;

        auto& triedAt = classTriedAt[(size_t)lineClass[(size_t)lineJ]];

        if (triedAt == search)
            continue;

        triedAt = search;
        const int check = ++checkCount;

        // The third side touches both sides at two different points, so its two ends are one
        // of A, B and one of C, D: only those pairs' lines can close the triangle.
        const int pointC = startPoint[(size_t)lineJ];
        const int pointD = endPoint[(size_t)lineJ];
        SlotCursor thirdSides[4];
        std::uint64_t pairKeys[4];
        int pairCount = 0;

        for (const int p : { pointA, pointB })
        {
            for (const int q : { pointC, pointD })
            {
                const auto key = PairKey (p, q);

                if (p == q || std::find (pairKeys, pairKeys + pairCount, key) != pairKeys + pairCount)
                    continue;

                pairKeys[pairCount] = key;
                const int pair = pairIds.find (key);

                if (pair < 0)
                    continue;

                const int first = pairOffsets[(size_t)pair];
                thirdSides[pairCount] = { pairLines.data() + first, pairOffsets[(size_t)pair + 1] - first, lineCount,
                                          0 };
                thirdSides[pairCount].startAfter (slotJ);
                ++pairCount;
            }
        }

        // The pairs' line lists are disjoint, so merging them visits each position once.
        for (;;)
        {
            int slotK = INT_MAX;
            int from = -1;
            for (int c = 0; c < pairCount; ++c)
            {
                if (! thirdSides[c].done() && thirdSides[c].slot() < slotK)
                {
                    slotK = thirdSides[c].slot();
                    from = c;
                }
            }

            if (from < 0)
                break;

            ++thirdSides[from].position;
            Triangle triangle;
            std::uint64_t pointsKey = 0;

            if (! alive[(size_t)slotK])
                continue;

            // Lines of a class that failed to close this triangle fail alike.
            auto& checkedAt = classCheckedAt[(size_t)lineClass[(size_t)lineOf (slotK)]];

            if (checkedAt == check)
                continue;

            checkedAt = check;

            if (! closesTriangle (slotI, slotJ, slotK, lines, triangle, pointsKey))
                continue;

            found.push_back (triangle);
            foundTriangles.findOrAdd (pointsKey);
            alive[(size_t)slotI] = alive[(size_t)slotJ] = alive[(size_t)slotK] = 0;
            return true;
        }
    }
}

bool NodeMesh::closesTriangle (int slotI, int slotJ, int slotK, const std::vector<MeshLine>& lines, Triangle& triangle,
                               std::uint64_t& pointsKey) const
{
    const int lineI = lineOf (slotI);
    const int lineK = lineOf (slotK);
    const auto& sideI = lines[(size_t)lineI].line;
    const auto& sideJ = lines[(size_t)lineOf (slotJ)].line;
    const auto& sideK = lines[(size_t)lineK].line;

    if (sideK == sideJ || sideK == sideI)
        return false;

    const auto a = sideI.getStart(), b = sideI.getEnd();
    const auto c = sideJ.getStart(), d = sideJ.getEnd();
    const auto e = sideK.getStart(), f = sideK.getEnd();

    const bool eTouchesI = e == a || e == b;
    const bool fTouchesI = f == a || f == b;
    const bool eTouchesJ = e == c || e == d;
    const bool fTouchesJ = f == c || f == d;

    if (! (eTouchesI || fTouchesI) || ! (eTouchesJ || fTouchesJ))
        return false;

    const auto touchI = fTouchesI ? f : e;
    const auto touchJ = fTouchesJ ? f : e;

    if (touchI == touchJ)
        return false;

    triangle = { a, b, eTouchesI ? f : e };
    const int thirdPoint = eTouchesI ? endPoint[(size_t)lineK] : startPoint[(size_t)lineK];
    pointsKey = TripleKey (startPoint[(size_t)lineI], endPoint[(size_t)lineI], thirdPoint);

    return foundTriangles.find (pointsKey) < 0 && ! anyCentreInside (triangle);
}

PRISMARA_WIDEST_VECTORS bool NodeMesh::anyCentreInside (const Triangle& triangle) const
{
    if (! skipsAreExact || IsDegenerate (triangle))
    {
        // A degenerate triangle holds every point of its whole straight line.
        return std::any_of (centres.begin(), centres.end(),
                            [&triangle] (const juce::Point<int>& c) { return PointInsideTriangle (triangle, c); });
    }

    // The side tests of the float rule, on every centre and without branches (which centres
    // fall near the triangle is a coin toss per centre), in a form the compiler can vectorise.
    const auto v0 = triangle[0].toFloat(), v1 = triangle[1].toFloat(), v2 = triangle[2].toFloat();
    int inside = 0;

    for (size_t n = 0; n < (size_t)meshNodeCount; ++n)
    {
        const float x = centreXs[n], y = centreYs[n];
        const bool f1 = (x - v1.x) * (v0.y - v1.y) - (v0.x - v1.x) * (y - v1.y) < 0.0f;
        const bool f2 = (x - v2.x) * (v1.y - v2.y) - (v1.x - v2.x) * (y - v2.y) < 0.0f;
        const bool f3 = (x - v0.x) * (v2.y - v0.y) - (v2.x - v0.x) * (y - v0.y) < 0.0f;
        const bool isVertex = ((x == v0.x) & (y == v0.y)) | ((x == v1.x) & (y == v1.y)) | ((x == v2.x) & (y == v2.y));
        inside |= (int)((f1 == f2) & (f3 == f1) & ! isVertex);
    }

    return inside != 0;
}

//==============================================================================
void NodeMesh::SlotCursor::startAfter (int slot)
{
    // Positions after the given one: later lines of its own copy, then the whole second copy.
    if (slot < copyOffset)
        position = (int)(std::upper_bound (lines, lines + count, slot) - lines);
    else
        position = count + (int)(std::upper_bound (lines, lines + count, slot - copyOffset) - lines);
}

void NodeMesh::KeyIds::reset (size_t expectedKeys)
{
    size_t capacity = 16;
    while (capacity < 2 * expectedKeys + 2)
        capacity <<= 1;

    if (capacity > keys.size())
    {
        keys.assign (capacity, 0);
        ids.assign (capacity, 0);
        generations.assign (capacity, 0);
        generation = 0;
    }

    mask = keys.size() - 1;
    count = 0;

    if (++generation == 0)
    {
        std::fill (generations.begin(), generations.end(), 0u);
        generation = 1;
    }
}

int NodeMesh::KeyIds::find (std::uint64_t key) const
{
    for (size_t i = (size_t)((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;; i = (i + 1) & mask)
    {
        if (generations[i] != generation)
            return -1;
        if (keys[i] == key)
            return ids[i];
    }
}

int NodeMesh::KeyIds::findOrAdd (std::uint64_t key)
{
    for (size_t i = (size_t)((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;; i = (i + 1) & mask)
    {
        if (generations[i] != generation)
        {
            generations[i] = generation;
            keys[i] = key;
            ids[i] = count;
            return count++;
        }

        if (keys[i] == key)
            return ids[i];
    }
}
