/*
 * Checks the error bookkeeping behind mesh refinement against slow, direct calculations. The tests
 * build up in layers: the shares of single triangles, cached sums along edges, whether a node's
 * move keeps the mesh's joins, the running error of a whole mesh, and at last the refinement that
 * searches for better centres. Pictures, meshes and moves come from seeded generators, so a
 * failure can be repeated. In the move tests the object under test and the local copy of the
 * centres must advance together, since each later move starts from where the accepted ones left
 * off.
 */
#include "Making/EdgeSumsCache.h"
#include "Making/MeshJoins.h"
#include "Making/MeshPreviewError.h"
#include "Making/MeshRefinement.h"
#include "Tri/NodeMesh.h"
#include "Making/PreviewErrorModel.h"

#include "MeshGenerators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace prismara
{

namespace
{
using P = juce::Point<int>;

juce::Image Noise (int width, int height, int seed)
{
    // The image starts uncleared, which is fine because the loop below sets every pixel.
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Random random (seed);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8)random.nextInt (256), (juce::uint8)random.nextInt (256),
                                            (juce::uint8)random.nextInt (256)));

    return image;
}

juce::Image Plain (juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, 640, 480, false);
    image.clear (image.getBounds(), colour);
    return image;
}

// Twice the signed area of the triangle o, a, b; with y pointing down, a positive result means
// clockwise on the screen. For (0, 0), (4, 0), (0, 3) it is 4 * 3 - 0 * 0 = 12. The casts widen
// before multiplying, so the products cannot overflow an int.
long long Cross (P o, P a, P b)
{
    return (long long)(a.x - o.x) * (b.y - o.y) - (long long)(a.y - o.y) * (b.x - o.x);
}

/** Whether the pixel belongs to the triangle, decided on its own: its centre strictly inside,
    or on an edge with the inside to the right of it. Coordinates are doubled so that centres are
    whole numbers. */
bool PixelInside (const Triangle& t, int x, int y)
{
    const auto turn = Cross (t[0], t[1], t[2]);

    // A flat triangle has no inside, and its zero turn could not say which side of an edge counts
    // as inner.
    if (turn == 0)
        return false;

    // Pixel (3, 2) has its centre at (3.5, 2.5), doubled to (7, 5). The corners are doubled below
    // to match.
    const P centre (2 * x + 1, 2 * y + 1);

    for (size_t k = 0; k < 3; ++k)
    {
        const auto from = t[k] * 2, to = t[(k + 1) % 3] * 2;
        // Multiplying by the sign of the turn makes positive mean inside, whichever way round the
        // corners are given.
        const auto side = Cross (from, to, centre) * (turn > 0 ? 1 : -1);
        // One step to the right changes the cross product by -(to.y - from.y), so its sign tells
        // where the inside lies. Two triangles on opposite sides of a slanted or upright edge get
        // opposite answers, so a centre on it goes to one of them. Level edges need no rule:
        // doubled corners have even y and doubled centres odd y.
        const bool insideIsRightward = -(long long)(to.y - from.y) * (turn > 0 ? 1 : -1) > 0;

        if (side < 0 || (side == 0 && ! insideIsRightward))
            return false;
    }

    return true;
}

/** The share worked out pixel by pixel: c^2 - 2 c p for each pixel of the triangle and channel. */
double PixelByPixelShare (const Triangle& t, const juce::Image& picture, const juce::Image& colourSource)
{
    const auto centroid = TriangleCentroid (t);
    // The whole triangle takes one colour, read at its centroid. A centroid outside the source
    // counts as black, which makes the share zero.
    const auto colour = colourSource.getBounds().contains (centroid) ? colourSource.getPixelAt (centroid.x, centroid.y)
                                                                     : juce::Colours::black;
    // The missing p^2 is the same for any colour, so it is left to the model's blackError(). With
    // c = 255 and p = 100 the share is 65025 - 51000 = 14025, and adding 10000 gives 24025, the
    // square of 155.
    double share = 0.0;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (PixelInside (t, x, y))
            {
                const auto p = picture.getPixelAt (x, y);

                for (const auto& [c, v] :
                     { std::pair{ colour.getRed(), p.getRed() }, std::pair{ colour.getGreen(), p.getGreen() },
                       std::pair{ colour.getBlue(), p.getBlue() } })
                    share += (double)c * c - 2.0 * c * v;
            }

    return share;
}

/** The mesh's triangles as the nodes at their corners. */
std::set<std::array<int, 3>> TrianglesByNode (const NodeCentres& centres, NodeMesh& mesh)
{
    std::set<std::array<int, 3>> triangles;

    for (const auto& t : mesh.getTriangles (mesh.getLines (centres), centres))
    {
        std::array<int, 3> corners;

        // Finds the first node on that spot, so the numbering can be trusted only while no two
        // centres coincide.
        for (size_t k = 0; k < 3; ++k)
            corners[k] = (int)(std::find (centres.begin(), centres.end(), t[k]) - centres.begin());

        // Sorted corners make the same triangle compare equal whatever order the mesh lists them
        // in.
        std::sort (corners.begin(), corners.end());
        triangles.insert (corners);
    }

    return triangles;
}

std::set<std::pair<int, int>> JoinedPairs (const NodeCentres& centres, NodeMesh& mesh)
{
    std::set<std::pair<int, int>> pairs;

    for (const auto& meshLine : mesh.getLines (centres))
    {
        const auto a = (int)(std::find (centres.begin(), centres.end(), meshLine.line.getStart()) - centres.begin());
        const auto b = (int)(std::find (centres.begin(), centres.end(), meshLine.line.getEnd()) - centres.begin());
        // The smaller index goes first, so a line's direction does not matter when two sets are
        // compared.
        pairs.insert ({ std::min (a, b), std::max (a, b) });
    }

    return pairs;
}

/** Free centres spread at random but at least 16 pixels apart, as the fit keeps them. */
NodeCentres SpreadMesh (juce::Random& random)
{
    for (;;)
    {
        // A mesh with one pair too close is thrown away whole and drawn again. The pairs checked
        // include the fixed nodes.
        const auto centres = UniformMesh (random);
        bool apart = true;

        for (size_t i = 0; i < centres.size() && apart; ++i)
            for (size_t j = i + 1; j < centres.size() && apart; ++j)
                apart = centres[i].getDistanceSquaredFrom (centres[j]) >= 16 * 16;

        if (apart)
            return centres;
    }
}

/** Moves of one free node, small and large, each tried from the mesh that the moves before it
    left. */
std::vector<std::pair<int, P>> SomeMoves (juce::Random& random, int count)
{
    std::vector<std::pair<int, P>> moves;

    for (int i = 0; i < count; ++i)
    {
        // Every third move may reach 40 pixels each way, the others 6, so that moves which keep
        // the joins and moves which change them both turn up often.
        const auto reach = i % 3 == 0 ? 40 : 6;
        // Nodes 0 to 3 are the fixed ones and are never picked. The upper end of the range is
        // exclusive, hence the + 1.
        moves.push_back ({ 4 + random.nextInt (meshNodeCount - 4),
                           { random.nextInt ({ -reach, reach + 1 }), random.nextInt ({ -reach, reach + 1 }) } });
    }

    return moves;
}

// The tests clamp their trial moves to this area and hand the same one to RefineNodeCentres.
const juce::Rectangle<int> editorReach (8, 8, 625, 465);

TEST (PreviewErrorModel, ATrianglesShareIsThatOfItsOwnPixels)
{
    // Two different pictures, so that reading a colour from the wrong one would change the share.
    const auto picture = Noise (64, 48, 1), colours = Noise (64, 48, 2);
    const PreviewErrorModel model (picture, colours);
    juce::Random random (3);
    std::vector<Triangle> triangles{
        { { { 3, 2 }, { 40, 9 }, { 12, 30 } } },     // one way round
        { { { 3, 2 }, { 12, 30 }, { 40, 9 } } },     // and the other
        { { { 0, 0 }, { 64, 0 }, { 0, 48 } } },      // sides along the picture's edges
        { { { 10, 10 }, { 30, 10 }, { 20, 10 } } },  // flat
        { { { 5, 5 }, { 60, 6 }, { 5, 7 } } },       // a sliver
        { { { 10, 20 }, { 12, 40 }, { 14, 60 } } },  // flat, steep
        { { { -20, -5 }, { 30, 20 }, { 80, 70 } } }, // reaching out of the picture
        { { { 20, 20 }, { 24, 24 }, { 20, 28 } } },  // small, pixel centres on its slanted sides
        { { { 7, 3 }, { 7, 3 }, { 30, 30 } } },      // two corners on one spot
    };

    for (int i = 0; i < 40; ++i)
        triangles.push_back ({ { { random.nextInt ({ -8, 72 }), random.nextInt ({ -8, 56 }) },
                                 { random.nextInt ({ -8, 72 }), random.nextInt ({ -8, 56 }) },
                                 { random.nextInt ({ -8, 72 }), random.nextInt ({ -8, 56 }) } } });

    // Shares are sums of whole numbers far below 2^53, so doubles hold them exactly and the
    // near-exact comparison is fair.
    for (const auto& t : triangles)
        EXPECT_DOUBLE_EQ (model.shareOf (t), PixelByPixelShare (t, picture, colours))
            << t[0].toString() << " " << t[1].toString() << " " << t[2].toString();
}

TEST (PreviewErrorModel, AMeshCoversEachPixelBetweenItsCornersOnce)
{
    // Plain grey under plain white: each pixel that a triangle covers adds the same share.
    const auto grey = juce::Colour (100, 100, 100);
    const PreviewErrorModel model (Plain (grey), Plain (juce::Colours::white));
    // Comes to 3 * (65025 - 51000) = 42075. Dividing the summed shares by it counts the covered
    // pixels, so a gap and an overlap of different sizes both shift the count.
    const auto perPixel = 3.0 * (255.0 * 255.0 - 2.0 * 255.0 * 100.0);
    juce::Random random (5);
    NodeMesh mesh;

    for (int m = 0; m < 5; ++m)
    {
        const auto centres = UniformMesh (random);
        double shares = 0.0;

        for (const auto& t : mesh.getTriangles (mesh.getLines (centres), centres))
            shares += model.shareOf (t);

        // The corner centres span (8, 8) to (632, 472).
        EXPECT_DOUBLE_EQ (shares / perPixel, 624.0 * 464.0) << "mesh " << m;
    }

    // Against black the error is the sum of p^2 over the whole picture, including the border that
    // the mesh does not reach.
    EXPECT_DOUBLE_EQ (model.blackError(), 640.0 * 480.0 * 3.0 * 100.0 * 100.0);
}

TEST (EdgeSumsCache, GivesTheModelsSumsEitherWayRoundAsItGrows)
{
    const PreviewErrorModel model (Noise (640, 480, 6), Noise (640, 480, 7));
    EdgeSumsCache cache (model);
    juce::Random random (8);
    std::vector<std::pair<P, P>> edges;

    // More edges than the first table holds, each asked for again after the table has grown.
    for (int i = 0; i < 5000; ++i)
        edges.push_back (
            { { random.nextInt (640), random.nextInt (480) }, { random.nextInt (640), random.nextInt (480) } });

    // Edges at the origin have coordinates that are all or partly zero, which a lookup table could
    // mistake for an unused entry.
    edges.push_back ({ { 0, 0 }, { 0, 0 } });
    edges.push_back ({ { 0, 0 }, { 3, 9 } });

    for (int round = 0; round < 2; ++round)
        for (const auto& [a, b] : edges)
        {
            // Worked out by the model directly, without the cache, as the reference for both
            // directions.
            const auto expected = model.sumsAlong (a, b);

            for (const auto& sums : { cache.sumsAlong (a, b), cache.sumsAlong (b, a) })
            {
                ASSERT_EQ (sums.red, expected.red) << a.toString() << " " << b.toString();
                ASSERT_EQ (sums.green, expected.green);
                ASSERT_EQ (sums.blue, expected.blue);
                ASSERT_EQ (sums.count, expected.count);
            }
        }
}

TEST (MeshJoins, SaysWhetherAMoveKeepsTheMeshsJoins)
{
    juce::Random random (9);
    NodeMesh mesh;
    int kept = 0, changed = 0;

    for (int m = 0; m < 6; ++m)
    {
        auto centres = SpreadMesh (random);
        MeshJoins joins;
        // The joins start from the centres and the lines computed for those same centres; the two
        // must belong together.
        joins.reset (centres, mesh.getLines (centres));
        auto pairs = JoinedPairs (centres, mesh);

        for (const auto& [node, by] : SomeMoves (random, 150))
        {
            auto moved = centres;
            moved[(size_t)node] = editorReach.getConstrainedPoint (moved[(size_t)node] + by);

            // Two nodes on one spot cannot be told apart by JoinedPairs, so such moves are
            // skipped. The moved node itself accounts for a count of one.
            if (std::count (moved.begin(), moved.end(), moved[(size_t)node]) > 1)
                continue;

            const auto movedPairs = JoinedPairs (moved, mesh);
            const auto keeps = joins.keepsJoinsIfMoved (node, moved[(size_t)node]);
            // The quick answer must agree with computing the mesh afresh. After a refusal the next
            // question follows straight away, which also shows that asking alone changes nothing.
            ASSERT_EQ (keeps, movedPairs == pairs) << "mesh " << m << " node " << node << " by " << by.toString();

            if (keeps)
            {
                // Taking the move must leave the joins ready for the next question.
                joins.moveAskedNode();
                // The pairs need no update: they were just shown to equal those of the moved mesh.
                centres = moved;
                ++kept;
            }
            else
                ++changed;
        }
    }

    // Guards against a run in which nearly all of the up to 900 moves have the same outcome and
    // the comparison proves little.
    EXPECT_GT (kept, 100);
    EXPECT_GT (changed, 100);
}

TEST (MeshPreviewError, AMovesChangeIsThatOfTheWholeMeshJoinedAsBefore)
{
    const auto picture = Noise (640, 480, 10), colours = Noise (640, 480, 11);
    const PreviewErrorModel model (picture, colours);
    juce::Random random (12);
    NodeMesh mesh;
    int moves = 0, turnedOver = 0, rejoined = 0;

    for (int m = 0; m < 3; ++m)
    {
        auto centres = SpreadMesh (random);
        MeshPreviewError error (model, mesh);
        error.reset (centres);

        for (const auto& [node, by] : SomeMoves (random, 120))
        {
            const auto to = editorReach.getConstrainedPoint (centres[(size_t)node] + by);

            // The node's own spot is still in the list, so this also skips moves that clamping or
            // a zero step turned into no move.
            if (std::count (centres.begin(), centres.end(), to) > 0)
                continue;

            // The whole error, worked out afresh with every triangle on the nodes it had.
            auto moved = centres;
            moved[(size_t)node] = to;
            // Shares lack the p^2 part, so the total error starts from blackError().
            double expected = model.blackError(), before = 0.0;
            bool flips = false;

            // The triangles come from the mesh before the move and keep their corner nodes, even
            // where a fresh computation would join the moved nodes differently.
            for (const auto& corners : TrianglesByNode (centres, mesh))
            {
                const Triangle old{ centres[(size_t)corners[0]], centres[(size_t)corners[1]],
                                    centres[(size_t)corners[2]] };
                const Triangle now{ moved[(size_t)corners[0]], moved[(size_t)corners[1]], moved[(size_t)corners[2]] };
                // Both triangles list their corners in the same node order, so a changed sign
                // means the move turned one over. A triangle pressed flat counts too.
                flips = flips || (Cross (old[0], old[1], old[2]) > 0) != (Cross (now[0], now[1], now[2]) > 0) ||
                        Cross (now[0], now[1], now[2]) == 0;
                before += model.shareOf (old);
                expected += model.shareOf (now);
            }

            ASSERT_NEAR (error.getError(), model.blackError() + before, 1e-9 * model.blackError());
            const auto change = error.changeIfMoved (node, to);
            // A move that turns over or flattens a triangle has no change to report, and the test
            // goes no further with it.
            ASSERT_EQ (change.has_value(), ! flips) << "node " << node << " to " << to.toString();

            if (! change)
            {
                ++turnedOver;
                continue;
            }

            // Asking does not move anything: getError() still gives the error before the move, so
            // adding the change gives the error after it.
            ASSERT_NEAR (error.getError() + *change, expected, 1e-9 * model.blackError());

            if (error.moveIfJoinsStay (node, to))
            {
                // Joined as before, so the whole mesh computed again agrees.
                ASSERT_EQ (TrianglesByNode (moved, mesh), TrianglesByNode (centres, mesh));
                // A fresh object has no history of moves, so it would reveal a running total that
                // had drifted.
                MeshPreviewError fresh (model, mesh);
                fresh.reset (moved);
                ASSERT_NEAR (error.getError(), fresh.getError(), 1e-9 * model.blackError());
                centres = moved;
                ++moves;
            }
            else
            {
                // A refusal is right only if the move really changes which nodes are joined.
                ASSERT_NE (JoinedPairs (moved, mesh), JoinedPairs (centres, mesh));
                ASSERT_EQ (error.getCentres(), centres) << "a refused move leaves everything";
                ++rejoined;
            }
        }
    }

    EXPECT_GT (moves, 50);
    EXPECT_GT (turnedOver, 5);
    EXPECT_GT (rejoined, 5);
}

TEST (MeshPreviewError, TakesOtherCentresOnlyWhenTheyComeCloser)
{
    const PreviewErrorModel model (Noise (640, 480, 13), Noise (640, 480, 14));
    juce::Random random (15);
    NodeMesh mesh;
    const auto first = SpreadMesh (random), second = SpreadMesh (random);
    MeshPreviewError a (model, mesh), b (model, mesh);
    a.reset (first);
    b.reset (second);
    // Sorts the two meshes by their measured error, so the test does not depend on which one the
    // seed happens to make better.
    const auto [worse, better] = a.getError() > b.getError() ? std::pair{ first, second } : std::pair{ second, first };

    MeshPreviewError error (model, mesh);
    error.reset (better);
    EXPECT_FALSE (error.adoptIfCloser (worse));
    // A refused offer must leave the centres as they were.
    EXPECT_EQ (error.getCentres(), better);

    error.reset (worse);
    EXPECT_TRUE (error.adoptIfCloser (better));
    EXPECT_EQ (error.getCentres(), better);
}

/** A picture of a few plain shapes, and its blurred copy as the editor makes one. */
struct ShapesPicture
{
    ShapesPicture()
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::darkblue);
        g.setColour (juce::Colours::orange);
        g.fillEllipse (80, 60, 260, 200);
        g.setColour (juce::Colours::white);
        g.fillRect (360, 240, 200, 160);
        // A copy with its own pixels is needed because the blur reads from picture while writing
        // to colours; a plain assignment would share one set of pixels.
        colours = picture.createCopy();
        juce::ImageConvolutionKernel kernel (7);
        kernel.createGaussianBlur (3.0f);
        kernel.applyToImage (colours, picture, picture.getBounds());
    }

    juce::Image picture{ juce::Image::RGB, 640, 480, true };
    juce::Image colours;
};

TEST (RefineNodeCentres, ComesCloserWithinTheRulesAndTheSameEachTime)
{
    const ShapesPicture shapes;
    const PreviewErrorModel model (shapes.picture, shapes.colours);
    juce::Random random (16);
    const auto start = SpreadMesh (random);
    NodeMesh mesh;

    // Measures with a new MeshPreviewError each time, independent of whatever total the refinement
    // keeps for itself.
    const auto errorOf = [&] (const NodeCentres& centres)
    {
        MeshPreviewError error (model, mesh);
        error.reset (centres);
        return error.getError();
    };

    auto refined = start;
    RefineNodeCentres (refined, 4, shapes.picture, shapes.colours, { editorReach, 16 }, { 4000, 100 }, mesh);
    // Asks for at least a fifth off the error, so a token improvement does not pass.
    EXPECT_LT (errorOf (refined), 0.8 * errorOf (start));

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (refined[i], start[i]) << "fixed node " << i;

    for (size_t i = 0; i < refined.size(); ++i)
    {
        EXPECT_EQ (editorReach.getConstrainedPoint (refined[i]), refined[i]) << i;

        for (size_t j = i + 1; j < refined.size(); ++j)
            EXPECT_GE (refined[i].getDistanceFrom (refined[j]), 16) << i << " " << j;
    }

    // Starting again from the same centres with the same, already used mesh must give the same
    // result, so nothing left over from the first run may influence it.
    auto again = start;
    RefineNodeCentres (again, 4, shapes.picture, shapes.colours, { editorReach, 16 }, { 4000, 100 }, mesh);
    EXPECT_EQ (again, refined);

    // Without a mesh computation to spare nothing is weighed, and nothing moves.
    auto unrefined = start;
    RefineNodeCentres (unrefined, 4, shapes.picture, shapes.colours, { editorReach, 16 }, { 4000, 0 }, mesh);
    EXPECT_EQ (unrefined, start);
}
} // namespace

} // namespace prismara
