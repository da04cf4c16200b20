#pragma once

#include "Making/MeshRefinement.h"

#include <juce_graphics/juce_graphics.h>

namespace prismara
{

/** A long search for the best places of the free nodes (from firstFree on), to tell how close to
    the picture a Tri of this many nodes can come at all. It scores a mesh as the fit does, each
    triangle in the colour of the colour source at its centroid, and keeps the same rules for the
    nodes and their joins; but where the fit has some milliseconds, this anneals for the given
    seconds of processor time: nodes are moved at random, a move that brings the preview closer is always taken, one
    that moves it away now and then, the less often the further the search has come. Returns the
    best centres it met, which are never worse than the start. */
NodeCentres AnnealedNodeCentres (const NodeCentres& start, int firstFree, const juce::Image& picture,
                                 const juce::Image& colourSource, NodeRoom room, double seconds);

} // namespace prismara
