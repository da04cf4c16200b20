#pragma once

#include "Tri/TriangleGeometry.h"

#include <juce_graphics/juce_graphics.h>

namespace prismara
{

class NodeMesh;

/** What a refinement may spend: trials weigh one node's move by its own few triangles, mesh
    computations find the whole mesh again where a move would join the nodes otherwise. */
struct RefinementBudget
{
    int trials = 0;
    int meshComputations = 0;
};

/** Where a free node may go: within the reach, and never closer than the gap to another node, so
    that each can still be grabbed. */
struct NodeRoom
{
    juce::Rectangle<int> reach;
    int gap = 0;

    /** Whether the node may stand at the place, the other nodes standing where they are. */
    bool allows (const NodeCentres& centres, int node, juce::Point<int> place) const;
};

/** Moves the free node centres (those from firstFree on) while the mesh's preview comes closer
    to the picture: each triangle filled with the colour of the colour source at its centroid,
    against the picture's own pixels, in summed squared differences.

    First each node in turn tries steps in eight directions, long ones first, then ever shorter,
    and takes the one that its own triangles gain most from: at once when the mesh keeps its
    joins, and for long steps also when it does not, if the whole mesh, computed again, gains.
    Then, while the budget lasts, one node at a time is pushed a random distance, its
    neighbourhood settles again, and the push is kept when the whole has come closer. The pushes
    are drawn from a fixed seed: the same picture and start always give the same result.

    Nodes keep to the room. The budget bounds the cost whatever the picture. Pictures larger than
    PreviewErrorModel::maxPixels are left as they are. */
void RefineNodeCentres (NodeCentres& centres, int firstFree, const juce::Image& picture,
                        const juce::Image& colourSource, NodeRoom room, RefinementBudget budget, NodeMesh& mesh);

} // namespace prismara
