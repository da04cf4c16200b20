#include "Making/EdgeSumsCache.h"
#include "Making/MeshJoins.h"
#include "Making/NodeMesh.h"
#include "Making/PreviewErrorModel.h"

#include "MeshGenerators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
using P = juce::Point<int>;

juce::Image Noise (int width, int height, int seed)
{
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

    if (turn == 0)
        return false;

    const P centre (2 * x + 1, 2 * y + 1);

    for (size_t k = 0; k < 3; ++k)
    {
        const auto from = t[k] * 2, to = t[(k + 1) % 3] * 2;
        const auto side = Cross (from, to, centre) * (turn > 0 ? 1 : -1);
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
    const auto colour = colourSource.getBounds().contains (centroid) ? colourSource.getPixelAt (centroid.x, centroid.y)
                                                                     : juce::Colours::black;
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

std::set<std::pair<int, int>> JoinedPairs (const NodeCentres& centres, NodeMesh& mesh)
{
    std::set<std::pair<int, int>> pairs;

    for (const auto& meshLine : mesh.getLines (centres))
    {
        const auto a = (int)(std::find (centres.begin(), centres.end(), meshLine.line.getStart()) - centres.begin());
        const auto b = (int)(std::find (centres.begin(), centres.end(), meshLine.line.getEnd()) - centres.begin());
        pairs.insert ({ std::min (a, b), std::max (a, b) });
    }

    return pairs;
}

/** Free centres spread at random but at least 16 pixels apart, as the fit keeps them. */
NodeCentres SpreadMesh (juce::Random& random)
{
    for (;;)
    {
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
        const auto reach = i % 3 == 0 ? 40 : 6;
        moves.push_back ({ 4 + random.nextInt (meshNodeCount - 4),
                           { random.nextInt ({ -reach, reach + 1 }), random.nextInt ({ -reach, reach + 1 }) } });
    }

    return moves;
}

const juce::Rectangle<int> editorReach (8, 8, 625, 465);

TEST (PreviewErrorModel, ATrianglesShareIsThatOfItsOwnPixels)
{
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

    for (const auto& t : triangles)
        EXPECT_DOUBLE_EQ (model.shareOf (t), PixelByPixelShare (t, picture, colours))
            << t[0].toString() << " " << t[1].toString() << " " << t[2].toString();
}

TEST (PreviewErrorModel, AMeshCoversEachPixelBetweenItsCornersOnce)
{
    // Plain grey under plain white: each pixel that a triangle covers adds the same share.
    const auto grey = juce::Colour (100, 100, 100);
    const PreviewErrorModel model (Plain (grey), Plain (juce::Colours::white));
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

    edges.push_back ({ { 0, 0 }, { 0, 0 } });
    edges.push_back ({ { 0, 0 }, { 3, 9 } });

    for (int round = 0; round < 2; ++round)
        for (const auto& [a, b] : edges)
        {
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
        joins.reset (centres, mesh.getLines (centres));
        auto pairs = JoinedPairs (centres, mesh);

        for (const auto& [node, by] : SomeMoves (random, 150))
        {
            auto moved = centres;
            moved[(size_t)node] = editorReach.getConstrainedPoint (moved[(size_t)node] + by);

            if (std::count (moved.begin(), moved.end(), moved[(size_t)node]) > 1)
                continue;

            const auto movedPairs = JoinedPairs (moved, mesh);
            const auto keeps = joins.keepsJoinsIfMoved (node, moved[(size_t)node]);
            ASSERT_EQ (keeps, movedPairs == pairs) << "mesh " << m << " node " << node << " by " << by.toString();

            if (keeps)
            {
                // Taking the move must leave the joins ready for the next question.
                joins.moveAskedNode();
                centres = moved;
                ++kept;
            }
            else
                ++changed;
        }
    }

    EXPECT_GT (kept, 100);
    EXPECT_GT (changed, 100);
}
} // namespace
