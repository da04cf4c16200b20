#pragma once

#include "Geometry/TriangleGeometry.h"

#include <vector>

namespace prismara
{

// The mesh algorithm written as plainly as possible: every candidate tested against every kept
// line, every triple of lines walked in order, plain lists with removals. Slow, obviously
// right; the production mesh must return exactly what these return.

std::vector<MeshLine> OracleGetLines (const NodeCentres& centres);

std::vector<Triangle> OracleGetTriangles (const std::vector<MeshLine>& lines, const NodeCentres& centres);

} // namespace prismara
