/*
 * Delegates to two finders; the caller carries the lines from the first to the second.
 */
#include "Mesh/NodeMesh.h"

namespace prismara
{

NodeMesh::NodeMesh() = default;

NodeMesh::~NodeMesh() = default;

std::vector<MeshLine> NodeMesh::getLines (const NodeCentres& centres)
{
    return lineFinder.getLines (centres);
}

std::vector<Triangle> NodeMesh::getTriangles (const std::vector<MeshLine>& lines, const NodeCentres& centres)
{
    // Reuses the finder's working storage, so calls must not overlap.
    return triangleFinder.getTriangles (lines, centres);
}

} // namespace prismara
