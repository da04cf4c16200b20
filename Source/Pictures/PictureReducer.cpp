/*
 * Shrinks a picture while its pixels arrive, so that the full-size source is never stored. With a
 * factor above 1, addPixels() adds each pixel to the running sums of its block, and finish()
 * divides them into averages. With a factor of 1 there are no sums: pixels go straight into the
 * result, and finish() only hands it over.
 */
#include "Pictures/PictureReducer.h"

#include <algorithm>

namespace prismara
{

namespace
{
// A block's sum of 8-bit values stays within 32 bits up to 4096 x 4096 pixels.
constexpr int largestFactor = 4096;
} // namespace

// The quotients round down and the larger one wins, so the result never falls below the fit: 4000
// x 1000 into 640 x 480 gives 6 and 2, hence 6 and a result of 667 x 167.
int PictureReducer::FactorFor (int width, int height, int boxWidth, int boxHeight)
{
    const auto byWidth = boxWidth > 0 ? width / boxWidth : 0;
    const auto byHeight = boxHeight > 0 ? height / boxHeight : 0;
    return std::clamp (std::max (byWidth, byHeight), 1, largestFactor);
}

// The image starts uncleared, as every result pixel is overwritten later.
PictureReducer::PictureReducer (int width, int height, int reduction, bool withAlpha)
    : sourceWidth (width), sourceHeight (height), factor (reduction), hasAlpha (withAlpha),
      result (withAlpha ? juce::Image::ARGB : juce::Image::RGB, ReducedSize (width, reduction),
              ReducedSize (height, reduction), false),
      pixels (result, juce::Image::BitmapData::readWrite), channels (withAlpha ? 4 : 3)
{
    jassert (factor >= 1 && factor <= largestFactor);

    if (factor > 1)
        sums.assign ((size_t)pixels.width * (size_t)pixels.height * (size_t)channels, 0);
}

void PictureReducer::addPixels (int y, int firstX, int xStep, const std::uint8_t* bgra, int count)
{
    jassert (y >= 0 && y < sourceHeight && firstX >= 0 && firstX + (count - 1) * xStep < sourceWidth);

    for (int i = 0, x = firstX; i < count; ++i, x += xStep, bgra += 4)
    {
        if (factor > 1)
            sumPixel (x, y, bgra);
        else
            writePixel (x, y, bgra);
    }
}

void PictureReducer::sumPixel (int x, int y, const std::uint8_t* bgra)
{
    // Sums lie row by row with the channels of a pixel side by side, the order in which finish()
    // walks them.
    auto* sum = sums.data() + ((size_t)(y / factor) * (size_t)pixels.width + (size_t)(x / factor)) * (size_t)channels;

    if (! hasAlpha)
    {
        sum[0] += bgra[0];
        sum[1] += bgra[1];
        sum[2] += bgra[2];
        return;
    }

    // Transparent pixels are averaged as JUCE draws them, premultiplied, so that the colour of a
    // clear pixel does not bleed into its neighbours.
    juce::PixelARGB pixel (bgra[3], bgra[2], bgra[1], bgra[0]);
    pixel.premultiply();
    sum[0] += pixel.getBlue();
    sum[1] += pixel.getGreen();
    sum[2] += pixel.getRed();
    sum[3] += pixel.getAlpha();
}

void PictureReducer::writePixel (int x, int y, const std::uint8_t* bgra)
{
    auto* target = pixels.getPixelPointer (x, y);

    if (! hasAlpha)
    {
        reinterpret_cast<juce::PixelRGB*> (target)->setARGB (255, bgra[2], bgra[1], bgra[0]);
        return;
    }

    juce::PixelARGB pixel (bgra[3], bgra[2], bgra[1], bgra[0]);
    pixel.premultiply();
    *reinterpret_cast<juce::PixelARGB*> (target) = pixel;
}

juce::Image PictureReducer::finish()
{
    if (factor == 1)
        return result;

    const auto* sum = sums.data();

    for (int y = 0; y < pixels.height; ++y)
    {
        // Edge blocks may be cut short: 10 rows at factor 4 give blocks of 4, 4 and 2.
        const auto blockHeight = std::min (factor, sourceHeight - y * factor);

        for (int x = 0; x < pixels.width; ++x, sum += channels)
        {
            const auto count = (std::uint32_t) (std::min (factor, sourceWidth - x * factor) * blockHeight);
            // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 3, not 2.
            const auto mean = [sum, count] (int channel) { return (juce::uint8) ((sum[channel] + count / 2) / count); };
            auto* target = pixels.getPixelPointer (x, y);

            if (hasAlpha)
                reinterpret_cast<juce::PixelARGB*> (target)->setARGB (mean (3), mean (2), mean (1), mean (0));
            else
                reinterpret_cast<juce::PixelRGB*> (target)->setARGB (255, mean (2), mean (1), mean (0));
        }
    }

    // Frees the sums, so a reducing object can finish only once.
    sums = {};
    return result;
}

} // namespace prismara
