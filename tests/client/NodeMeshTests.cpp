#include "Mesh/NodeMesh.h"
#include "Making/ShapeShifter.h"

#include "MeshGenerators.h"
#include "MeshOracle.h"
#include "UserInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <map>
#include <set>

namespace prismara
{

namespace
{
using P = juce::Point<int>;

bool SameLines (const std::vector<MeshLine>& a, const std::vector<MeshLine>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const MeshLine& l, const MeshLine& r) { return l.length == r.length && l.line == r.line; });
}

juce::String Describe (const NodeCentres& centres)
{
    juce::StringArray points;
    for (const auto& c : centres)
        points.add (c.toString());
    return points.joinIntoString (" | ");
}

long long Cross (P o, P a, P b)
{
    return (long long)(a.x - o.x) * (b.y - o.y) - (long long)(a.y - o.y) * (b.x - o.x);
}

bool StrictlyInside (const Triangle& t, P p)
{
    const auto s0 = Cross (t[0], t[1], p), s1 = Cross (t[1], t[2], p), s2 = Cross (t[2], t[0], p);
    return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}

bool AllDistinct (const NodeCentres& centres)
{
    std::set<std::pair<int, int>> seen;
    for (const auto& c : centres)
        if (! seen.insert ({ c.x, c.y }).second)
            return false;
    return true;
}

/** How many triangles each undirected side borders, keyed by its two end points. */
std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, int> SideUse (const std::vector<Triangle>& triangles)
{
    std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, int> uses;

    for (const auto& t : triangles)
    {
        for (int v = 0; v < 3; ++v)
        {
            auto a = std::make_pair (t[(size_t)v].x, t[(size_t)v].y);
            auto b = std::make_pair (t[(size_t)(v + 1) % 3].x, t[(size_t)(v + 1) % 3].y);
            ++uses[std::minmax (a, b)];
        }
    }

    return uses;
}

//==============================================================================
// The production mesh against the plain algorithm, on every family of generated meshes.
struct FamilyShare
{
    const char* family;
    int meshes;
};

// 10 002 meshes in all. All 45 free nodes on one spot take the plain algorithm a third of a
// second, so that family gets only two.
const FamilyShare shares[] = {
    { "uniform", 2500 },
    { "lattice", 1500 },
    { "shared spots", 1200 },
    { "straight lines", 1200 },
    { "flat against sides", 1500 },
    { "clusters", 1200 },
    { "all on one spot", 2 },
    { "far beyond an editor", 900 },
};

/** Compares both implementations on one generated mesh; returns what differs, or nothing. */
juce::String Compare (NodeMesh& mesh, const MeshFamily& family, int seed)
{
    juce::Random random (seed);
    const auto centres = family.make (random);
    const auto where = juce::String (family.name) + " seed " + juce::String (seed) + ": " + Describe (centres);

    const auto expectedLines = OracleGetLines (centres);
    if (! SameLines (mesh.getLines (centres), expectedLines))
        return "lines differ, " + where;

    const auto expectedTriangles = OracleGetTriangles (expectedLines, centres);
    if (mesh.getTriangles (expectedLines, centres) != expectedTriangles)
        return "triangles differ, " + where;

    // Structural facts that hold whatever the layout.
    for (const auto& t : expectedTriangles)
        for (const auto& c : centres)
            if (StrictlyInside (t, c))
                return "a centre lies inside a triangle, " + where;

    if (AllDistinct (centres))
        for (const auto& [side, uses] : SideUse (expectedTriangles))
            if (uses > 2)
                return "a line borders more than two triangles, " + where;

    return {};
}

class MeshMatchesPlainAlgorithm : public ::testing::TestWithParam<FamilyShare>
{
};

TEST_P (MeshMatchesPlainAlgorithm, SameLinesAndTrianglesInTheSameOrder)
{
    const auto& families = MeshFamilies();
    const auto family = std::find_if (families.begin(), families.end(),
                                      [] (const MeshFamily& f) { return juce::String (f.name) == GetParam().family; });
    ASSERT_NE (family, families.end());

    // The plain algorithm is slow, so the meshes are shared out among the cores.
    std::atomic<int> nextSeed{ 1 };
    std::mutex problemsLock;
    juce::StringArray problems;

    const auto compareSome = [&]
    {
        NodeMesh mesh;

        for (int seed = nextSeed++; seed <= GetParam().meshes; seed = nextSeed++)
        {
            const auto problem = Compare (mesh, *family, seed);

            if (problem.isNotEmpty())
            {
                const std::lock_guard<std::mutex> lock (problemsLock);
                problems.add (problem);
            }
        }
    };

    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max (1u, std::thread::hardware_concurrency()); ++w)
        workers.emplace_back (compareSome);
    for (auto& worker : workers)
        worker.join();

    EXPECT_TRUE (problems.isEmpty()) << problems.size() << " meshes differ; " << problems[0];
}

INSTANTIATE_TEST_SUITE_P (Families, MeshMatchesPlainAlgorithm, ::testing::ValuesIn (shares),
                          [] (const auto& share)
                          {
                              auto name = juce::String (share.param.family).replaceCharacter (' ', '_');
                              return name.toStdString();
                          });

//==============================================================================
// The integer crossing test against JUCE's float rule, on segments that share no end point.
bool SharesEnd (const juce::Line<int>& a, const juce::Line<int>& b)
{
    return a.getStart() == b.getStart() || a.getStart() == b.getEnd() || a.getEnd() == b.getStart() ||
           a.getEnd() == b.getEnd();
}

TEST (MeshCrossing, IntegerTestEqualsJuceRuleOnEverySmallPair)
{
    // Every segment between points of a 4 x 4 lattice: collinear, parallel, touching, crossing
    // and zero-length pairs all occur.
    std::vector<juce::Line<int>> segments;
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b)
            segments.push_back ({ a % 4, a / 4, b % 4, b / 4 });

    int compared = 0;
    for (const auto& first : segments)
    {
        for (const auto& second : segments)
        {
            if (SharesEnd (first, second))
                continue;

            ASSERT_EQ (NodeMesh::crossesExactly (first, second), first.toFloat().intersects (second.toFloat()))
                << first.getStart().toString() << " " << first.getEnd().toString() << " / "
                << second.getStart().toString() << " " << second.getEnd().toString();
            ++compared;
        }
    }

    EXPECT_GT (compared, 40000);
}

TEST (MeshCrossing, IntegerTestEqualsJuceRuleAcrossTheExactSpan)
{
    // Far from the origin, spanning up to 2048 pixels, often nearly parallel or touching.
    juce::Random random (11);

    for (int i = 0; i < 300000; ++i)
    {
        const int offset = random.nextInt (1 << 22) - (1 << 21);
        const int span = i % 2 == 0 ? 2049 : 9;
        const auto point = [&] { return P{ offset + random.nextInt (span), offset + random.nextInt (span) }; };
        const juce::Line<int> first (point(), point());
        auto second = juce::Line<int> (point(), point());

        if (i % 3 == 0) // from the first segment's middle, on it when the halves are whole
            second = { first.getStart() + (first.getEnd() - first.getStart()) / 2, point() };

        if (SharesEnd (first, second))
            continue;

        ASSERT_EQ (NodeMesh::crossesExactly (first, second), first.toFloat().intersects (second.toFloat()))
            << first.getStart().toString() << " " << first.getEnd().toString() << " / " << second.getStart().toString()
            << " " << second.getEnd().toString();
    }
}

//==============================================================================
// Meshes in general position: the 45 free centres strictly inside the corners' rectangle, no
// two on one spot and no three on one straight line.
bool InGeneralPosition (const NodeCentres& centres)
{
    for (size_t i = 0; i < centres.size(); ++i)
        for (size_t j = i + 1; j < centres.size(); ++j)
            for (size_t k = j + 1; k < centres.size(); ++k)
                if (Cross (centres[i], centres[j], centres[k]) == 0 && (i >= 4 || j >= 4 || k >= 4))
                    return false;
    return AllDistinct (centres);
}

NodeCentres GeneralPositionMesh (juce::Random& random)
{
    for (;;)
    {
        NodeCentres centres = UniformMesh (random);
        for (size_t i = 4; i < centres.size(); ++i)
            centres[i] = { 9 + random.nextInt (623), 9 + random.nextInt (463) };
        if (InGeneralPosition (centres))
            return centres;
    }
}

/** Checks that the triangles tile the rectangle (8, 8) to (632, 472): their areas add up to its
    area, none holds a centre, and each side borders two triangles, or one on the rectangle's border. */
void ExpectTiling (const std::vector<Triangle>& triangles, const NodeCentres& centres)
{
    long long doubledArea = 0;
    for (const auto& t : triangles)
        doubledArea += std::abs (Cross (t[0], t[1], t[2]));

    EXPECT_EQ (doubledArea, 2LL * 624 * 464);

    for (const auto& t : triangles)
        for (const auto& c : centres)
            EXPECT_FALSE (StrictlyInside (t, c));

    for (const auto& [side, uses] : SideUse (triangles))
    {
        const auto [a, b] = side;
        const bool onBorder = (a.first == b.first && (a.first == 8 || a.first == 632)) ||
                              (a.second == b.second && (a.second == 8 || a.second == 472));
        EXPECT_EQ (uses, onBorder ? 1 : 2);
    }
}

TEST (MeshStructure, GeneralPositionGives140LinesAnd92TrianglesTilingTheRectangle)
{
    NodeMesh mesh;
    juce::Random random (42);

    for (int i = 0; i < 100; ++i)
    {
        const auto centres = GeneralPositionMesh (random);
        const auto lines = mesh.getLines (centres);
        const auto triangles = mesh.getTriangles (lines, centres);

        EXPECT_EQ (lines.size(), 140u);
        EXPECT_EQ (triangles.size(), 92u);
        ExpectTiling (triangles, centres);
    }
}

TEST (MeshStructure, ANodeFlatAgainstASideGives139LinesAnd91Triangles)
{
    NodeMesh mesh;
    juce::Random random (43);

    for (int i = 0; i < 100; ++i)
    {
        auto centres = GeneralPositionMesh (random);

        // Pushed flat against one of the four sides, as far as a drag can take it.
        switch (i % 4)
        {
        case 0:
            centres[20].x = 8;
            break;
        case 1:
            centres[20].x = 632;
            break;
        case 2:
            centres[20].y = 8;
            break;
        default:
            centres[20].y = 472;
            break;
        }

        // Moving the node may have put it in line with two others; such meshes prove nothing here.
        bool inLineWithOthers = false;
        for (size_t j = 4; j < centres.size() && ! inLineWithOthers; ++j)
            for (size_t k = j + 1; k < centres.size() && ! inLineWithOthers; ++k)
                inLineWithOthers = j != 20 && k != 20 && Cross (centres[20], centres[j], centres[k]) == 0;

        if (inLineWithOthers || ! AllDistinct (centres))
            continue;

        const auto lines = mesh.getLines (centres);
        const auto triangles = mesh.getTriangles (lines, centres);

        EXPECT_EQ (lines.size(), 139u);
        EXPECT_EQ (triangles.size(), 91u);
        ExpectTiling (triangles, centres);
    }
}

//==============================================================================
// Hand-made layouts. The nodes not named by a test wait in a row along the bottom, far from the
// action, so that no short line of theirs reaches it.
NodeCentres WithFreeNodesAlongTheBottom()
{
    NodeCentres centres;
    centres[0] = { 8, 8 };
    centres[1] = { 8, 472 };
    centres[2] = { 632, 8 };
    centres[3] = { 632, 472 };

    for (size_t i = 4; i < centres.size(); ++i)
        centres[i] = { 20 + 13 * (int)i, 440 + (int)(i % 3) * 7 };

    return centres;
}

bool HasLine (const std::vector<MeshLine>& lines, P start, P end)
{
    return std::any_of (lines.begin(), lines.end(),
                        [&] (const MeshLine& l) { return l.line == juce::Line<int> (start, end); });
}

TEST (MeshLines, OfTwoCrossingLinesOfEqualLengthTheEarlierPairStays)
{
    struct Case
    {
        P node4, node5, node6, node7;
        juce::Line<int> kept, dropped;
    };

    // A square with nothing inside: its diagonals are both 84 long and cross.
    const Case cases[] = {
        { { 200, 200 }, { 260, 200 }, { 200, 260 }, { 260, 260 }, { 200, 200, 260, 260 }, { 260, 200, 200, 260 } },
        { { 260, 200 }, { 200, 200 }, { 260, 260 }, { 200, 260 }, { 260, 200, 200, 260 }, { 200, 200, 260, 260 } },
    };

    NodeMesh mesh;

    for (const auto& c : cases)
    {
        auto centres = WithFreeNodesAlongTheBottom();
        centres[4] = c.node4;
        centres[5] = c.node5;
        centres[6] = c.node6;
        centres[7] = c.node7;

        const auto lines = mesh.getLines (centres);
        EXPECT_TRUE (HasLine (lines, c.kept.getStart(), c.kept.getEnd()));
        EXPECT_FALSE (HasLine (lines, c.dropped.getStart(), c.dropped.getEnd()));
        EXPECT_TRUE (SameLines (lines, OracleGetLines (centres)));
    }
}

TEST (MeshLines, ALineThroughANodeTouchingAShorterLineIsDropped)
{
    auto centres = WithFreeNodesAlongTheBottom();
    centres[4] = { 200, 200 }; // P
    centres[5] = { 300, 200 }; // N, on the line from P to Q
    centres[6] = { 400, 200 }; // Q
    centres[7] = { 310, 160 }; // off that line, close to N

    NodeMesh mesh;
    const auto lines = mesh.getLines (centres);

    EXPECT_TRUE (HasLine (lines, { 300, 200 }, { 310, 160 }));
    EXPECT_TRUE (HasLine (lines, { 200, 200 }, { 300, 200 }));
    EXPECT_TRUE (HasLine (lines, { 300, 200 }, { 400, 200 }));
    EXPECT_FALSE (HasLine (lines, { 200, 200 }, { 400, 200 }));
    EXPECT_TRUE (std::is_sorted (lines.begin(), lines.end(),
                                 [] (const MeshLine& a, const MeshLine& b) { return a.length < b.length; }));
}

TEST (MeshTriangles, TooFewLinesGiveNoTriangles)
{
    const auto centres = WithFreeNodesAlongTheBottom();
    const std::vector<MeshLine> two{ { 10, { 100, 100, 110, 100 } }, { 10, { 100, 100, 100, 110 } } };
    NodeMesh mesh;

    EXPECT_TRUE (mesh.getTriangles ({}, centres).empty());
    EXPECT_TRUE (mesh.getTriangles (two, centres).empty());
}

TEST (MeshTriangles, ALineBordersAtMostTwoTriangles)
{
    // Three triangles would fit on the side from A to B, none holding a centre.
    const P a{ 100, 100 }, b{ 110, 100 }, above{ 105, 95 }, below{ 105, 105 }, left{ 80, 105 };
    NodeCentres centres;
    std::fill (centres.begin(), centres.end(), a);
    centres[1] = b;
    centres[2] = above;
    centres[3] = below;
    centres[4] = left;

    const std::vector<MeshLine> lines{ { 10, { a, b } },    { 7, { a, above } }, { 7, { b, above } },
                                       { 7, { a, below } }, { 7, { b, below } }, { 20, { a, left } },
                                       { 30, { b, left } } };
    NodeMesh mesh;
    const auto triangles = mesh.getTriangles (lines, centres);

    const auto has = [] (const Triangle& t, P p) { return std::find (t.begin(), t.end(), p) != t.end(); };
    const auto onAB = std::count_if (triangles.begin(), triangles.end(),
                                     [&] (const Triangle& t) { return has (t, a) && has (t, b); });
    EXPECT_EQ (onAB, 2);
    EXPECT_TRUE (std::none_of (triangles.begin(), triangles.end(),
                               [&] (const Triangle& t) { return has (t, a) && has (t, b) && has (t, left); }));
    EXPECT_EQ (triangles, OracleGetTriangles (lines, centres));
}

TEST (MeshTriangles, ACentreOnAnEdgeBlocksOnlyAClockwiseCandidate)
{
    // A centre halfway along the side from A to C of the triangle A, B, C.
    const P a{ 100, 100 }, b{ 200, 100 }, c{ 100, 200 }, onEdge{ 100, 150 };

    struct Case
    {
        P second, third;
    };

    // The first candidate is (A, second, third): (A, B, C) runs clockwise on the screen and is
    // refused, so the same triangle is found later as (A, C, B), from the line A-C; the
    // counter-clockwise (A, C, B) is accepted at once.
    const Case cases[] = { { b, c }, { c, b } };

    for (const auto& k : cases)
    {
        NodeCentres centres;
        std::fill (centres.begin(), centres.end(), a);
        centres[1] = b;
        centres[2] = c;
        centres[3] = onEdge;

        const std::vector<MeshLine> lines{ { 100, { a, k.second } },
                                           { 100, { a, k.third } },
                                           { 141, { k.second, k.third } } };
        NodeMesh mesh;
        EXPECT_EQ (mesh.getTriangles (lines, centres), (std::vector<Triangle>{ { a, c, b } }));
        EXPECT_EQ (mesh.getTriangles (lines, centres), OracleGetTriangles (lines, centres));
    }
}

//==============================================================================
// The editor computes the mesh from its nodes' centres.
TEST (ShapeShifterMesh, ComputesTheMeshOfItsNodeCentres)
{
    ShapeShifter shifter (640, 480);
    shifter.setSize (640, 480);
    const auto nodes = ChildrenOfType<Node> (shifter);
    ASSERT_EQ (nodes.size(), (size_t)meshNodeCount);

    const auto& families = MeshFamilies();

    for (size_t f = 0; f < families.size(); ++f)
    {
        if (juce::String (families[f].name) == "far beyond an editor")
            continue;

        juce::Random random ((juce::int64)f + 100);
        const auto centres = families[f].make (random);

        for (size_t i = 0; i < nodes.size(); ++i)
            nodes[i]->setBounds (centres[i].x - 8, centres[i].y - 8, 16, 16);

        const auto expectedLines = OracleGetLines (centres);
        const auto lines = shifter.getLines();
        EXPECT_TRUE (SameLines (lines, expectedLines)) << families[f].name;
        EXPECT_EQ (shifter.getTriangles (lines), OracleGetTriangles (expectedLines, centres)) << families[f].name;
    }
}
} // namespace

} // namespace prismara
