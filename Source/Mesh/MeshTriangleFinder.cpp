#include "Mesh/MeshTriangleFinder.h"

#include "Geometry/CompilerSupport.h"
#include "Geometry/PointBounds.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace prismara
{

namespace
{
std::uint64_t PointKey (juce::Point<int> p)
{
    return ((std::uint64_t) (std::uint32_t)p.x << 32) | (std::uint32_t)p.y;
}

std::uint64_t PairKey (int a, int b)
{
    return ((std::uint64_t)std::min (a, b) << 32) | (std::uint32_t)std::max (a, b);
}

// Point ids number the distinct ends of the lines, which for lines between nodes are node centres.
static_assert (meshNodeCount <= 1 << 21, "a point id fits in 21 bits");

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

bool IsDegenerate (const Triangle& t)
{
    const auto ab = t[1] - t[0];
    const auto at = t[2] - t[0];
    return (long long)ab.x * at.y - (long long)ab.y * at.x == 0;
}
} // namespace

std::vector<Triangle> MeshTriangleFinder::getTriangles (const std::vector<MeshLine>& lines,
                                                        const NodeCentres& nodeCentres)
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

    const bool skipsAreExact = bounds.keepsFloatExact();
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

            if (alive[(size_t)slot] && ! failed && ! findTriangleAtCommonNeighbour (slot, lines, found, skipsAreExact))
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

        if (alive[(size_t)slot] && ! failed && ! findTriangleFor (slot, lines, found, skipsAreExact))
            failed = 1;
    }

    return found;
}

bool MeshTriangleFinder::indexLinesBetweenCentres (const std::vector<MeshLine>& lines)
{
    // The common case: every centre on a spot of its own, and every line joining two of them,
    // no two lines the same pair. Then a point is a node and a line is known by its two nodes.
    pointIds.reset ((size_t)meshNodeCount);

    for (const auto& centre : centres)
        pointIds.findOrAdd (PointKey (centre));

    if (pointIds.size() != meshNodeCount)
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

int MeshTriangleFinder::firstLiveSlotAfter (int line, int slot) const
{
    if (line > slot && alive[(size_t)line])
        return line;

    const int secondCopy = line + lineCount;
    return secondCopy > slot && alive[(size_t)secondCopy] ? secondCopy : INT_MAX;
}

bool MeshTriangleFinder::findTriangleAtCommonNeighbour (int slotI, const std::vector<MeshLine>& lines,
                                                        std::vector<Triangle>& found, bool skipsAreExact)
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

        if (foundTriangles.find (pointsKey) >= 0 || anyCentreInside (triangle, skipsAreExact))
            continue;

        found.push_back (triangle);
        foundTriangles.findOrAdd (pointsKey);
        alive[(size_t)slotI] = alive[(size_t)closing.slotJ] = alive[(size_t)closing.slotK] = 0;
        return true;
    }

    return false;
}

void MeshTriangleFinder::indexLineEnds (const std::vector<MeshLine>& lines)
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

    classFailed.assign ((size_t)classIds.size(), 0);
    classTriedAt.assign ((size_t)classIds.size(), -1);
    classCheckedAt.assign ((size_t)classIds.size(), -1);
    searchCount = 0;
    checkCount = 0;

    // Lines by end point, and lines by their unordered pair of distinct end points, each list
    // in ascending order of line.
    pointOffsets.assign ((size_t)pointIds.size() + 1, 0);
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

    pairOffsets.assign ((size_t)pairIds.size() + 1, 0);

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

bool MeshTriangleFinder::findTriangleFor (int slotI, const std::vector<MeshLine>& lines, std::vector<Triangle>& found,
                                          bool skipsAreExact)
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
        const int slotJ = SlotCursor::takeEarliest (throughAB, endCount);

        if (slotJ == INT_MAX)
            return false;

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
            const int slotK = SlotCursor::takeEarliest (thirdSides, pairCount);

            if (slotK == INT_MAX)
                break;

            Triangle triangle;
            std::uint64_t pointsKey = 0;

            if (! alive[(size_t)slotK])
                continue;

            // Lines of a class that failed to close this triangle fail alike.
            auto& checkedAt = classCheckedAt[(size_t)lineClass[(size_t)lineOf (slotK)]];

            if (checkedAt == check)
                continue;

            checkedAt = check;

            if (! closesTriangle (slotI, slotJ, slotK, lines, triangle, pointsKey, skipsAreExact))
                continue;

            found.push_back (triangle);
            foundTriangles.findOrAdd (pointsKey);
            alive[(size_t)slotI] = alive[(size_t)slotJ] = alive[(size_t)slotK] = 0;
            return true;
        }
    }
}

bool MeshTriangleFinder::closesTriangle (int slotI, int slotJ, int slotK, const std::vector<MeshLine>& lines,
                                         Triangle& triangle, std::uint64_t& pointsKey, bool skipsAreExact) const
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

    return foundTriangles.find (pointsKey) < 0 && ! anyCentreInside (triangle, skipsAreExact);
}

PRISMARA_WIDEST_VECTORS bool MeshTriangleFinder::anyCentreInside (const Triangle& triangle, bool skipsAreExact) const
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

void MeshTriangleFinder::SlotCursor::startAfter (int slot)
{
    // Positions after the given one: later lines of its own copy, then the whole second copy.
    if (slot < copyOffset)
        position = (int)(std::upper_bound (lines, lines + count, slot) - lines);
    else
        position = count + (int)(std::upper_bound (lines, lines + count, slot - copyOffset) - lines);
}

int MeshTriangleFinder::SlotCursor::takeEarliest (SlotCursor* cursors, int cursorCount)
{
    int earliest = INT_MAX;

    for (int c = 0; c < cursorCount; ++c)
        if (! cursors[c].done())
            earliest = std::min (earliest, cursors[c].slot());

    for (int c = 0; c < cursorCount; ++c)
        if (! cursors[c].done() && cursors[c].slot() == earliest)
            ++cursors[c].position;

    return earliest;
}

} // namespace prismara
