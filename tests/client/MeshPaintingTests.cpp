/*
 * Checks that painting a mesh triangle or line through the clipping helpers gives the same pixels
 * as painting it without them, and that the triangle helper leaves the drawing context usable
 * afterwards. The two comparison tests feed one list of triangles to a pair of blank images of the
 * same size and compare the images once the whole list is drawn.
 */
#include "Tri/MeshPainting.h"

#include "PictureChecks.h"

#include <gtest/gtest.h>

namespace prismara
{

namespace
{
std::vector<Triangle> SomeTriangles()
{
    juce::Random random (4);
    std::vector<Triangle> triangles;

    // Runs from -40 to 679 across and from -40 to 519 down, so corners can fall outside the 640 by
    // 480 images on all four sides.
    const auto point = [&random] { return juce::Point<int> (random.nextInt (720) - 40, random.nextInt (560) - 40); };

    for (int i = 0; i < 200; ++i)
        triangles.push_back ({ { point(), point(), point() } });

    // Slivers, sharp corners, degenerate and single-point triangles, and some off the image.
    triangles.push_back ({ { { 10, 10 }, { 630, 11 }, { 10, 12 } } });
    triangles.push_back ({ { { 5, 470 }, { 600, 5 }, { 6, 471 } } });
    triangles.push_back ({ { { 100, 100 }, { 200, 200 }, { 300, 300 } } });
    triangles.push_back ({ { { 50, 50 }, { 50, 50 }, { 50, 50 } } });
    triangles.push_back ({ { { -100, -100 }, { -10, -50 }, { -1, -1 } } });
    triangles.push_back ({ { { 700, 10 }, { 639, 240 }, { 800, 470 } } });
    return triangles;
}

TEST (MeshPainting, ClippingEachTriangleDrawsTheSamePixels)
{
    // At 0.6 a pixel painted twice blends twice and shows up as a difference, which full opacity
    // would hide.
    for (const auto alpha : { 1.0f, 0.6f })
    {
        juce::Image clipped (juce::Image::RGB, 640, 480, true);
        juce::Image unclipped (juce::Image::RGB, 640, 480, true);
        juce::Graphics gc (clipped), gu (unclipped);
        juce::Random colours (9);

        for (const auto& t : SomeTriangles())
        {
            const auto colour = juce::Colour ((juce::uint32)colours.nextInt() | 0xff000000u).withAlpha (alpha);
            gc.setColour (colour);
            gu.setColour (colour);
            PaintTriangle (gc, t);
            PaintTriangleUnclipped (gu, t);
        }

        EXPECT_TRUE (SamePixels (clipped, unclipped)) << "alpha " << alpha;
        // Two blank images would match as well, so the result must also differ from an empty
        // picture.
        EXPECT_FALSE (SamePixels (clipped, juce::Image (juce::Image::RGB, 640, 480, true)));
    }
}

TEST (MeshPainting, ClippingEachLineDrawsTheSamePixels)
{
    juce::Image clipped (juce::Image::RGB, 640, 480, true);
    juce::Image unclipped (juce::Image::RGB, 640, 480, true);
    juce::Graphics gc (clipped), gu (unclipped);

    for (const auto& t : SomeTriangles())
        for (const auto thickness : { 4.0f, 1.0f })
        {
            // The single-point triangle gives a line of no length here.
            const juce::Line<int> line (t[0], t[1]);
            const auto colour =
                thickness > 1.0f ? juce::Colours::black.withAlpha (0.6f) : juce::Colours::white.withAlpha (0.6f);
            gc.setColour (colour);
            gu.setColour (colour);
            PaintLine (gc, line, thickness);
            gu.drawLine (line.toFloat(), thickness);
        }

    EXPECT_TRUE (SamePixels (clipped, unclipped));
    EXPECT_FALSE (SamePixels (clipped, juce::Image (juce::Image::RGB, 640, 480, true)));
}

TEST (MeshPainting, LeavesTheClipAsItWas)
{
    juce::Image image (juce::Image::RGB, 64, 64, true);
    juce::Graphics g (image);
    PaintTriangle (g, { { { 1, 1 }, { 5, 1 }, { 1, 5 } } });
    g.setColour (juce::Colours::white);
    // fillAll covers the current clip, so a clip still narrowed to the small triangle would leave
    // (60, 60) black.
    g.fillAll();
    EXPECT_EQ (image.getPixelAt (60, 60), juce::Colours::white);
}
} // namespace

} // namespace prismara
