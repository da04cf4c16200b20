#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace prismara
{

/** Builds a picture from its pixels as a decoder delivers them, row by row in any order, and
    reduces it on the way by a whole factor: each pixel of the result is the average of a
    factor x factor block of the source (a smaller block at the right and bottom edges). So a
    large picture never exists at full size; the memory taken is the result and, when it is
    reduced, one sum per channel of each of its pixels.

    The result is as JUCE draws it: ARGB, premultiplied, when the source has transparency, RGB
    otherwise. Every pixel of the source must be added once before finish(). */
class PictureReducer
{
public:
    /** The largest factor that still leaves the picture at least as large as its fit into a
        box of boxWidth x boxHeight at its own aspect ratio, so that it reaches the box in one
        direction or the other; a side of the box that is 0 sets no limit, and a box of 0 x 0
        no reduction. Never less than 1, nor more than the sums of a block can hold. */
    static int FactorFor (int width, int height, int boxWidth, int boxHeight);

    /** The length of a side of size pixels reduced by the factor: a part block counts. */
    static int ReducedSize (int size, int factor) { return (size + factor - 1) / factor; }

    PictureReducer (int width, int height, int factor, bool hasAlpha);

    /** Adds count pixels of source row y at the columns firstX, firstX + xStep, and so on, given
        as straight (not premultiplied) blue, green, red and alpha bytes. */
    void addPixels (int y, int firstX, int xStep, const std::uint8_t* bgra, int count);

    /** The reduced picture, once every source pixel has been added. */
    juce::Image finish();

private:
    void sumPixel (int x, int y, const std::uint8_t* bgra);
    void writePixel (int x, int y, const std::uint8_t* bgra);

    const int sourceWidth, sourceHeight, factor;
    const bool hasAlpha;
    juce::Image result;
    juce::Image::BitmapData pixels;
    const int channels;              // summed per pixel: blue, green, red and, with transparency, alpha
    std::vector<std::uint32_t> sums; // per result pixel and channel; empty when not reducing

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureReducer)
};

} // namespace prismara
