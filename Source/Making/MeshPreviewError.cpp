/*
 * Keeps a mesh's preview error as a base error plus one share per triangle, so that moving a node
 * re-weighs only the triangles at that node. Whole meshes are computed by meshOf and installed by
 * take, which also rebuilds the joins and the index from nodes to triangles. After that,
 * changeIfMoved weighs a move without altering the mesh, and moveIfJoinsStay carries it out. Both
 * need an installed mesh, as the index starts empty.
 */
#include "Making/MeshPreviewError.h"

#include "Tri/NodeMesh.h"

#include <algorithm>
#include <utility>

namespace prismara
{

MeshPreviewError::MeshPreviewError (const PreviewErrorModel& modelToUse, NodeMesh& meshToUse)
    : model (modelToUse), nodeMesh (meshToUse), edges (modelToUse)
{
}

void MeshPreviewError::reset (const NodeCentres& newCentres)
{
    take (newCentres, meshOf (newCentres));
}

bool MeshPreviewError::adoptIfCloser (const NodeCentres& newCentres)
{
    return adoptIf (newCentres, [this] (double error) { return error < current.error; });
}

std::optional<double> MeshPreviewError::changeIfMoved (int node, juce::Point<int> to)
{
    double change = 0.0;

    for (const auto index : trianglesOfNode[(size_t)node])
    {
        const auto& corners = current.triangles[(size_t)index];
        const auto turnBefore = TriangleTurn (triangleOf (corners, node, centres[(size_t)node]));
        const auto after = triangleOf (corners, node, to);
        const auto turnAfter = TriangleTurn (after);

        // Opposite signs mean the node crossed the line through the other two corners; zero means
        // all three lie on one line.
        if (turnAfter == 0 || (turnAfter > 0) != (turnBefore > 0))
            return {};

        // Negative sums bring the preview closer: shares of 50 and 30 becoming 42 and 33 give -5.
        change += shareOf (after) - current.shares[(size_t)index];
    }

    return change;
}

bool MeshPreviewError::moveIfJoinsStay (int node, juce::Point<int> to)
{
    if (! joins.keepsJoinsIfMoved (node, to))
        return false;

    // Takes no arguments, so it relies on the question just asked about this node and point.
    joins.moveAskedNode();

    for (const auto index : trianglesOfNode[(size_t)node])
    {
        auto& share = current.shares[(size_t)index];
        const auto moved = shareOf (triangleOf (current.triangles[(size_t)index], node, to));
        // Adding the difference keeps the error equal to the base plus all shares, up to rounding.
        current.error += moved - share;
        share = moved;
    }

    centres[(size_t)node] = to;
    return true;
}

MeshPreviewError::Mesh MeshPreviewError::meshOf (const NodeCentres& newCentres)
{
    Mesh mesh;
    mesh.lines = nodeMesh.getLines (newCentres);
    mesh.error = model.blackError();

    for (const auto& triangle : nodeMesh.getTriangles (mesh.lines, newCentres))
    {
        mesh.triangles.push_back (
            { NodeAt (newCentres, triangle[0]), NodeAt (newCentres, triangle[1]), NodeAt (newCentres, triangle[2]) });
        mesh.shares.push_back (shareOf (triangle));
        mesh.error += mesh.shares.back();
    }

    return mesh;
}

void MeshPreviewError::take (const NodeCentres& newCentres, Mesh mesh)
{
    centres = newCentres;
    current = std::move (mesh);
    // Reads the centres and lines stored just above, so it must follow both.
    joins.reset (centres, current.lines);

    for (auto& triangles : trianglesOfNode)
        triangles.clear();

    for (size_t t = 0; t < current.triangles.size(); ++t)
        for (const auto node : current.triangles[t])
            trianglesOfNode[(size_t)node].push_back ((int)t);
}

Triangle MeshPreviewError::triangleOf (const Corners& corners, int movedNode, juce::Point<int> to) const
{
    Triangle triangle;

    for (size_t k = 0; k < 3; ++k)
        triangle[k] = corners[k] == movedNode ? to : centres[(size_t)corners[k]];

    return triangle;
}

double MeshPreviewError::shareOf (const Triangle& t)
{
    return model.shareOf (t, edges.sumsAlong (t[0], t[1]), edges.sumsAlong (t[1], t[2]), edges.sumsAlong (t[2], t[0]));
}

} // namespace prismara
