#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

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

/** What the user of pictures has a decoding worker make of each one, so that the message thread
    only ever gets a picture ready to show. */
struct PictureJob
{
    /** A picture is reduced while it is decoded, but never below its fit into this size. */
    juce::Point<int> size;

    /** Runs on the worker with each decoded picture: it may use only its argument and what it
        holds by value. */
    std::function<FittedCanvas (juce::Image)> prepare;
};

} // namespace prismara
