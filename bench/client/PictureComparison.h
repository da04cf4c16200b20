#pragma once

#include <juce_graphics/juce_graphics.h>

namespace prismara
{

/** Peak signal-to-noise ratio of two pictures of the same size over red, green and blue, in dB. */
double Psnr (const juce::Image& a, const juce::Image& b);

} // namespace prismara
