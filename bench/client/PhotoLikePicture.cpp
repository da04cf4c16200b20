/*
 * Paints each channel as a sine wave bent by a second sine, then adds random grain from a fixed
 * seed, so equal arguments give an equal picture.
 */
#include "PhotoLikePicture.h"

#include <cmath>

namespace prismara
{

juce::Image PhotoLikePicture (int width, int height, float grainStrength)
{
    // Left uncleared, since the loops below write every pixel.
    juce::Image picture (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    juce::Random grain (1215);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto fx = (float)x / (float)width;
            const auto fy = (float)y / (float)height;
            // Runs from 0 to 1. The inner sine shifts the phase by up to 3 radians, which curves
            // the bands.
            const auto wave = [&] (float a, float b, float c)
            { return 0.5f + 0.5f * std::sin (a * fx + 3.0f * std::sin (b * fy + c * fx)); };
            const auto noise = [&] { return (grain.nextFloat() * 2.0f - 1.0f) * grainStrength; };

            // Grain of 0.1 can carry a channel to -0.1 or 1.1, hence the limits.
            pixels.setPixelColour (x, y,
                                   juce::Colour::fromFloatRGBA (juce::jlimit (0.0f, 1.0f, wave (7, 5, 2) + noise()),
                                                                juce::jlimit (0.0f, 1.0f, wave (3, 11, 1) + noise()),
                                                                juce::jlimit (0.0f, 1.0f, wave (13, 2, 5) + noise()),
                                                                1.0f));
        }

    return picture;
}

} // namespace prismara
