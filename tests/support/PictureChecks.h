#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace prismara
{

/** The largest difference of a colour channel (red, green or blue) at any pixel; 255 when the
    sizes differ. */
int LargestDifference (const juce::Image& a, const juce::Image& b);

/** Whether two pictures are of one size and format with every pixel, alpha included, equal. */
bool SamePixels (const juce::Image& a, const juce::Image& b);

/** Peak signal-to-noise ratio of two pictures of the same size over red, green and blue, in dB;
    infinite for equal pictures. */
double Psnr (const juce::Image& a, const juce::Image& b);

/** A file's bytes, as a test serves or decodes them; empty when it cannot be read. */
std::string FileBytes (const juce::File& file);

} // namespace prismara
