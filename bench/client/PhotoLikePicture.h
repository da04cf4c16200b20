#pragma once

#include <juce_graphics/juce_graphics.h>

/** Broad smooth colour areas with fine grain over them, like a photograph; the same on every run. */
juce::Image PhotoLikePicture (int width, int height);
