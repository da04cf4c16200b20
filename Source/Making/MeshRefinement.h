#pragma once

#include "Making/TriangleGeometry.h"

#include <juce_graphics/juce_graphics.h>

class NodeMesh;

/** Moves the free node centres (those from firstFree on) a few pixels at a time, within the
    reach, while the mesh's preview comes closer to the picture: each triangle filled with the
    colour of the colour source at its centroid, against the picture's own pixels, in summed
    squared differences. No node comes closer than the gap to another, so that each can still
    be grabbed. Steps start at 16 pixels and halve when no node gains; the search ends
    after the given number of mesh evaluations, so its cost is bounded whatever the picture. */
void RefineNodeCentres (NodeCentres& centres, int firstFree, const juce::Image& picture,
                        const juce::Image& colourSource, juce::Rectangle<int> reach, int gap, int evaluations,
                        NodeMesh& mesh);
