#pragma once

#include <juce_graphics/juce_graphics.h>

namespace prismara
{

/** Broad smooth colour areas with fine grain over them, like a photograph; the same on every run.
    The grain's strength is a fraction of the full range either way. */
juce::Image PhotoLikePicture (int width, int height, float grainStrength = 0.1f);

} // namespace prismara
