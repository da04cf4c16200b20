#pragma once

#include "Mesh/MeshLineFinder.h"
#include "Mesh/MeshTriangleFinder.h"
#include "Geometry/TriangleGeometry.h"

#include <vector>

namespace prismara
{

/** Computes the mesh's lines and triangles from the node centres, fast enough for every drag step.

    The results are exactly those of the plain algorithm (every candidate line tested against
    every shorter kept line; every triple of lines walked in order), in the same order. Only tests
    that cannot succeed are skipped or made cheaper: the kept line closing the angular gap that a
    candidate leaves through is tested first, the other kept lines are tested several at a time,
    and indexes of lines by end point select the lines that could close a triangle. These rely on
    single-precision arithmetic being exact, which holds while all coordinates lie within a span
    of 2048 pixels; beyond that every kept line and every centre is tested with the float rules
    themselves. Working storage is reused between calls, so a recompute allocates only its
    results. */
class NodeMesh
{
public:
    NodeMesh();
    ~NodeMesh();

    /** JUCE's segment intersection rule in integer arithmetic; see MeshLineFinder. */
    static bool crossesExactly (const juce::Line<int>& first, const juce::Line<int>& second) noexcept
    {
        return MeshLineFinder::crossesExactly (first, second);
    }

    /** Candidate lines between all pairs of centres, shortest first (equal lengths in pair
        order), each kept when it crosses no line kept before it. */
    std::vector<MeshLine> getLines (const NodeCentres& centres);

    /** The triangles enclosed by the lines, each line bordering at most two, none holding a
        centre, in the order the walk over the lines finds them. */
    std::vector<Triangle> getTriangles (const std::vector<MeshLine>& lines, const NodeCentres& centres);

private:
    MeshLineFinder lineFinder;
    MeshTriangleFinder triangleFinder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeMesh)
};

} // namespace prismara
