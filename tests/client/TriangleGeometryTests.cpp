/*
 * Pins down how the integer triangle helpers and JUCE's segment crossing treat borderline input:
 * repeated points, points on edges, flat triangles, rounding and shared end points. Four tables
 * pair input with the expected answer, and a test loops over each; the comparison of vertex sets
 * is also checked against a sorting model on random input. The table loops use EXPECT, so a
 * failing row is reported and the later rows still run.
 */
#include "Geometry/TriangleGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace prismara
{

namespace
{
using P = juce::Point<int>;

struct SamenessCase
{
    const char* what;
    Triangle a, b;
    bool same;
};

// The first six rows go through all six orders of three distinct points, so neither the starting
// vertex nor the winding may matter. In the last row both sides hold (5, 5) and (9, 9), but once
// and twice against twice and once, so looking up each vertex in the other triangle is not enough.
const SamenessCase samenessCases[] = {
    { "identical", { P{ 0, 0 }, P{ 10, 0 }, P{ 0, 10 } }, { P{ 0, 0 }, P{ 10, 0 }, P{ 0, 10 } }, true },
    { "rotated", { P{ 0, 0 }, P{ 10, 0 }, P{ 0, 10 } }, { P{ 10, 0 }, P{ 0, 10 }, P{ 0, 0 } }, true },
    { "rotated twice", { P{ 0, 0 }, P{ 10, 0 }, P{ 0, 10 } }, { P{ 0, 10 }, P{ 0, 0 }, P{ 10, 0 } }, true },
    { "swapped", { P{ 0, 0 }, P{ 10, 0 }, P{ 0, 10 } }, { P{ 0, 0 }, P{ 0, 10 }, P{ 10, 0 } }, true },
    { "reversed", { P{ 0, 0 }, P{ 10, 0 }, P{ 0, 10 } }, { P{ 0, 10 }, P{ 10, 0 }, P{ 0, 0 } }, true },
    { "other swap", { P{ 0, 0 }, P{ 10, 0 }, P{ 0, 10 } }, { P{ 10, 0 }, P{ 0, 0 }, P{ 0, 10 } }, true },
    { "x off by one", { P{ 0, 0 }, P{ 10, 0 }, P{ 0, 10 } }, { P{ 0, 0 }, P{ 11, 0 }, P{ 0, 10 } }, false },
    { "y off by one", { P{ 0, 0 }, P{ 10, 0 }, P{ 0, 10 } }, { P{ 0, 0 }, P{ 10, 0 }, P{ 0, 11 } }, false },
    { "first vertex missing", { P{ 1, 1 }, P{ 10, 0 }, P{ 0, 10 } }, { P{ 0, 0 }, P{ 10, 0 }, P{ 0, 10 } }, false },
    { "repeated point, same counts", { P{ 5, 5 }, P{ 5, 5 }, P{ 9, 9 } }, { P{ 5, 5 }, P{ 9, 9 }, P{ 5, 5 } }, true },
    { "repeated point, other counts", { P{ 5, 5 }, P{ 9, 9 }, P{ 9, 9 } }, { P{ 5, 5 }, P{ 5, 5 }, P{ 9, 9 } }, false },
};

TEST (TriangleGeometry, TrianglesAreTheSameCompareVertexSets)
{
    for (const auto& c : samenessCases)
        EXPECT_EQ (TrianglesAreTheSame (c.a, c.b), c.same) << c.what;
}

TEST (TriangleGeometry, TrianglesAreTheSameExactlyWhenThePointsMatchWithRepetition)
{
    // Tiny coordinates make repeated points common.
    juce::Random random (7);
    // Both coordinates are 0 or 1, which leaves 4 points and 64 ordered triples. The fixed seed
    // repeats the same pairs on every run.
    const auto point = [&random] { return P{ random.nextInt (2), random.nextInt (2) }; };
    // Sorting by x and then by y gives triangles with the same points, repeats included, the same
    // array, whatever order they came in. The parameter is a copy, so the drawn triangle keeps its
    // order.
    const auto sorted = [] (Triangle t)
    {
        std::sort (t.begin(), t.end(), [] (P l, P r) { return l.x != r.x ? l.x < r.x : l.y < r.y; });
        return t;
    };

    for (int i = 0; i < 20000; ++i)
    {
        const Triangle a{ point(), point(), point() };
        const Triangle b{ point(), point(), point() };
        ASSERT_EQ (TrianglesAreTheSame (a, b), sorted (a) == sorted (b));
    }
}

struct InsideCase
{
    Triangle t;
    P p;
    bool inside;
};

// The first two hold the same points in opposite order, clockwise and counter-clockwise with y
// pointing down. TrianglesAreTheSame ignores that order, but PointInsideTriangle depends on it:
// (5, 0) counts as inside the first and outside the second.
const Triangle clockwise{ P{ 0, 0 }, P{ 10, 0 }, P{ 0, 10 } };
const Triangle counterClockwise{ P{ 0, 0 }, P{ 0, 10 }, P{ 10, 0 } };
const Triangle flat{ P{ 0, 0 }, P{ 5, 5 }, P{ 10, 10 } };

// The slanted edge is the line x + y = 10, so (5, 5) lies on it and (6, 6), with a sum of 12, lies
// beyond it.
const InsideCase insideCases[] = {
    { clockwise, { 1, 1 }, true },         // strictly inside
    { clockwise, { 5, 0 }, true },         // on an edge of a clockwise triangle
    { clockwise, { 5, 5 }, true },         // on the slanted edge
    { clockwise, { 0, 0 }, false },        // a vertex
    { clockwise, { 10, 0 }, false },       // another vertex
    { clockwise, { 11, 0 }, false },       // beyond a vertex
    { clockwise, { 6, 6 }, false },        // just outside the slanted edge
    { clockwise, { -1, 5 }, false },       // outside
    { counterClockwise, { 1, 1 }, true },  // strictly inside
    { counterClockwise, { 0, 5 }, false }, // on an edge of a counter-clockwise triangle
    { counterClockwise, { 5, 0 }, false }, // on another edge
    { flat, { 2, 2 }, true },              // on the line of a degenerate triangle
    { flat, { 20, 20 }, true },            // anywhere on that straight line
    { flat, { 5, 5 }, false },             // a vertex
    { flat, { 2, 3 }, false },             // off the line
};

TEST (TriangleGeometry, PointInsideTriangleCases)
{
    for (const auto& c : insideCases)
        EXPECT_EQ (PointInsideTriangle (c.t, c.p), c.inside)
            << "(" << c.p.x << ", " << c.p.y << ") in " << c.t[0].toString() << " " << c.t[1].toString() << " "
            << c.t[2].toString();
}

struct CentroidCase
{
    Triangle t;
    P centroid;
};

// Each coordinate is the sum of the three vertices times 0.333, truncated. In the fourth row x is
// 1272 * 0.333 = 423.576, so 423, where an exact third would give 424.
const CentroidCase centroidCases[] = {
    { { P{ 10, 10 }, P{ 20, 10 }, P{ 10, 20 } }, { 13, 13 } },
    { { P{ 0, 0 }, P{ 3, 0 }, P{ 0, 3 } }, { 0, 0 } },       // 3 * 0.333 is truncated
    { { P{ 0, 0 }, P{ 300, 0 }, P{ 0, 300 } }, { 99, 99 } }, // 0.333, not a third
    { { P{ 632, 472 }, P{ 632, 8 }, P{ 8, 472 } }, { 423, 317 } },
    { { P{ -3, -3 }, P{ 0, 0 }, P{ 0, 0 } }, { 0, 0 } }, // -0.999 truncated towards zero
    { { P{ -30, -30 }, P{ 0, 0 }, P{ 0, 0 } }, { -9, -9 } },
};

TEST (TriangleGeometry, TriangleCentroidCases)
{
    for (const auto& c : centroidCases)
        EXPECT_EQ (TriangleCentroid (c.t), c.centroid) << c.t[0].toString() << " " << c.t[1].toString();
}

struct CrossingCase
{
    const char* what;
    juce::Line<int> first, second;
    bool intersect;
};

// Lines that share a point cross unless they are parallel: collinear overlap and a zero-length
// line on the other give false. In the row that ends at (4, 4) the lines would meet only at (5,
// 5), past the first's end.
const CrossingCase crossingCases[] = {
    { "second starts where first ends", { 0, 0, 10, 0 }, { 10, 0, 20, 5 }, true },
    { "collinear and overlapping", { 0, 0, 10, 0 }, { 5, 0, 20, 0 }, false },
    { "touching at an end point", { 0, 0, 10, 10 }, { 10, 0, 5, 5 }, true },
    { "proper crossing", { 0, 0, 10, 10 }, { 0, 10, 10, 0 }, true },
    { "parallel", { 0, 0, 10, 0 }, { 0, 1, 10, 1 }, false },
    { "zero length on the other", { 5, 0, 5, 0 }, { 0, 0, 10, 0 }, false },
    { "would cross beyond the first's end", { 0, 0, 4, 4 }, { 0, 10, 10, 0 }, false },
    { "shared start, not parallel", { 0, 0, 10, 0 }, { 0, 0, 0, 10 }, true },
    { "same end, first reversed", { 10, 0, 0, 0 }, { 5, 5, 0, 0 }, true },
};

TEST (TriangleGeometry, SegmentCrossingRuleCases)
{
    // This exercises JUCE's own intersects on float copies of the integer lines, so it fails if
    // the library's rule changes.
    for (const auto& c : crossingCases)
        EXPECT_EQ (c.first.toFloat().intersects (c.second.toFloat()), c.intersect) << c.what;
}
} // namespace

} // namespace prismara
