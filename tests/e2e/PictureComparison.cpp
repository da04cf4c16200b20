/*
 * Measures how far two renderings of the same triangles agree, pixel by pixel. compare first has
 * edgeMask flag the pixels close to a triangle's side, then counts differences over the whole
 * picture and separately over the unflagged pixels, while difference turns the same channel gaps
 * into a brightened picture. The mask is a flat array indexed y * width + x, and the code that
 * writes it and the code that reads it must keep to that order. Both pictures need the same size,
 * because the loops take their bounds from the first alone.
 */
#include "PictureComparison.h"
#include "PictureChecks.h"

#include <algorithm>
#include <cmath>

namespace prismara
{

namespace
{
int LargestChannelDifference (juce::Colour a, juce::Colour b)
{
    // Alpha plays no part. Black against (0, 3, 0) gives 3, one level beyond the tolerance.
    return std::max ({ std::abs ((int)a.getRed() - (int)b.getRed()), std::abs ((int)a.getGreen() - (int)b.getGreen()),
                       std::abs ((int)a.getBlue() - (int)b.getBlue()) });
}

void MarkNearSegment (std::vector<bool>& mask, int width, int height, juce::Point<float> from, juce::Point<float> to)
{
    const auto reach = PictureComparison::edgeReach;
    const juce::Line<float> side (from, to);
    // The box around the side is clipped to the picture, so a triangle reaching outside it never
    // writes beyond the mask. In a 20 by 20 picture, a side from (0, 0) to (10, 0) gives columns 0
    // to 12 and rows 0 to 2; row 1, with centres 1.5 away, is still marked, and row 2, at 2.5, is
    // not.
    const auto left = std::max (0, (int)std::floor (std::min (from.x, to.x) - reach));
    const auto right = std::min (width - 1, (int)std::ceil (std::max (from.x, to.x) + reach));
    const auto top = std::max (0, (int)std::floor (std::min (from.y, to.y) - reach));
    const auto bottom = std::min (height - 1, (int)std::ceil (std::max (from.y, to.y) + reach));

    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
        {
            const juce::Point<float> centre ((float)x + 0.5f, (float)y + 0.5f);
            juce::Point<float> nearest;

            if (side.getDistanceFromPoint (centre, nearest) <= reach)
                mask[(size_t)(y * width + x)] = true;
        }
}
} // namespace

std::vector<bool> PictureComparison::edgeMask (int width, int height, const std::vector<ColouredTriangle>& triangles)
{
    std::vector<bool> mask ((size_t)(width * height), false);

    // The modulo closes the outline: corners 0-1, 1-2 and 2-0.
    for (const auto& entry : triangles)
        for (size_t k = 0; k < 3; ++k)
            MarkNearSegment (mask, width, height, entry.triangle[k].toFloat(), entry.triangle[(k + 1) % 3].toFloat());

    return mask;
}

PictureAgreement PictureComparison::compare (const juce::Image& first, const juce::Image& second,
                                             const std::vector<ColouredTriangle>& triangles)
{
    jassert (first.getBounds() == second.getBounds());
    const auto width = first.getWidth();
    const auto height = first.getHeight();
    const auto nearEdge = edgeMask (width, height, triangles);
    PictureAgreement agreement;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto a = first.getPixelAt (x, y);
            const auto b = second.getPixelAt (x, y);
            const auto largest = LargestChannelDifference (a, b);
            const bool differs = largest > tolerance;
            // Counted before the edge pixels are skipped, so this total includes them.
            agreement.pixelsDiffering += differs ? 1 : 0;

            if (nearEdge[(size_t)(y * width + x)])
            {
                ++agreement.edgePixels;
                continue;
            }

            ++agreement.innerPixels;
            agreement.innerPixelsDiffering += differs ? 1 : 0;
            // Kept even within the tolerance, so it can be 2 while innerPixelsDiffering is 0.
            agreement.largestInnerDifference = std::max (agreement.largestInnerDifference, largest);
        }

    agreement.psnr = Psnr (first, second);
    return agreement;
}

juce::Image PictureComparison::difference (const juce::Image& first, const juce::Image& second)
{
    juce::Image shown (juce::Image::RGB, first.getWidth(), first.getHeight(), true);
    // The limit comes before the narrowing to a byte: a gap of 3 shows as 24, but one of 32 makes
    // 256, which would wrap round to black.
    const auto amplified = [] (int a, int b) { return (juce::uint8)std::min (255, 8 * std::abs (a - b)); };

    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            const auto a = first.getPixelAt (x, y);
            const auto b = second.getPixelAt (x, y);
            shown.setPixelAt (x, y,
                              juce::Colour (amplified (a.getRed(), b.getRed()), amplified (a.getGreen(), b.getGreen()),
                                            amplified (a.getBlue(), b.getBlue())));
        }

    return shown;
}

} // namespace prismara
