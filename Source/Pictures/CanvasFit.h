#pragma once

#include <juce_graphics/juce_graphics.h>

namespace prismara
{

/** A picture fitted onto a black canvas, and the blurred copy of that canvas from which the
    mesh's triangles take their colours. */
struct FittedCanvas
{
    juce::Image canvas;
    juce::Image blurred;
};

/** Fits the picture onto a black canvas of width x height, centred with its proportions, and
    blurs a copy. Uses nothing but its arguments, so it may run on any thread: a downloader's
    worker fits there what the editor then only has to show. */
FittedCanvas FitOntoCanvas (juce::Image picture, int width, int height);

} // namespace prismara
