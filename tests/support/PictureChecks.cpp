/*
 * Measures how far two pictures differ, pixel by pixel, and loads files as byte strings.
 * LargestDifference and SamePixels settle unequal sizes before they read a pixel, while Psnr walks
 * the size of its first picture and leaves it to the caller to pass equal sizes.
 */
#include "PictureChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace prismara
{

int LargestDifference (const juce::Image& a, const juce::Image& b)
{
    // No pair of 8-bit channels can differ by more, so pictures of unequal size exceed any smaller
    // tolerance.
    if (a.getBounds() != b.getBounds())
        return 255;

    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }

    return largest;
}

bool SamePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Over every pixel of the two pictures, each channel an equal share of the error.
double Psnr (const juce::Image& a, const juce::Image& b)
{
    double squaredErrors = 0.0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);

            for (const auto difference :
                 { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue() })
                squaredErrors += (double)(difference * difference);
        }

    const auto meanSquaredError = squaredErrors / (3.0 * a.getWidth() * a.getHeight());
    // When every channel is off by 1, the mean is 1 and the result is 10 * log10 (65025), about
    // 48.1 dB. Equal pictures divide by a floating-point zero, which gives infinity.
    return 10.0 * std::log10 (255.0 * 255.0 / meanSquaredError);
}

std::string FileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    // Passing the size keeps zero bytes, at which a plain C string would end.
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

} // namespace prismara
