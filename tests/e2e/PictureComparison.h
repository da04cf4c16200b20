#pragma once

#include "Guessing/GuesserComponent.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace prismara
{

/** How closely two pictures of the same size agree. Pixels near a triangle's edge are counted
    apart: there two renderers cover a pixel by slightly different shares of a stroke or a fill,
    while every other pixel lies wholly inside one triangle (or on the black) and has one colour. */
struct PictureAgreement
{
    int edgePixels = 0;
    int innerPixels = 0;
    /** Inner pixels with a channel more than PictureComparison::tolerance levels apart. */
    int innerPixelsDiffering = 0;
    /** The largest difference of a channel over the inner pixels, in levels of 255. */
    int largestInnerDifference = 0;
    /** All pixels with a channel more than PictureComparison::tolerance levels apart. */
    int pixelsDiffering = 0;
    /** Peak signal-to-noise ratio over all pixels and the three channels, in dB; infinite for
        equal pictures. */
    double psnr = 0.0;
};

/** Compares a browser's picture of a Tri with the viewer's. */
class PictureComparison
{
public:
    /** The difference in levels of a channel that counts as differing: rounding in two colour
        pipelines may move a level or two. */
    static constexpr int tolerance = 2;

    /** A pixel is near an edge when its centre lies within this many pixels of a triangle's side:
        half the stroke width, plus a pixel of antialiasing. */
    static constexpr float edgeReach = 1.5f;

    static PictureAgreement compare (const juce::Image& first, const juce::Image& second,
                                     const std::vector<ColouredTriangle>& triangles);

    /** The pictures' differences, eight times as strong, for a person to look at. */
    static juce::Image difference (const juce::Image& first, const juce::Image& second);

private:
    /** Which pixels lie near a triangle's edge, row by row. */
    static std::vector<bool> edgeMask (int width, int height, const std::vector<ColouredTriangle>& triangles);
};

} // namespace prismara
