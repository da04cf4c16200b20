#pragma once

#include "Geometry/TriangleGeometry.h"

#include <functional>
#include <vector>

namespace prismara
{

/** Node centre layouts for comparing mesh implementations, as in a 640 x 480 editor: the four
    corner centres fixed at (8, 8), (8, 472), (632, 8) and (632, 472), the 45 free ones
    anywhere from 8 to 632 across and 8 to 472 down (a node flat against a side has its centre
    on the border), unless a family says otherwise. */
struct MeshFamily
{
    const char* name;
    std::function<NodeCentres (juce::Random&)> make;
};

/** The families: uniform scatter, lattices (many centres on one line, equal lengths, squares),
    shared spots, centres on a few straight lines, nodes flat against the sides, tight clusters,
    all free nodes on one spot, and far larger coordinates than an editor has. */
const std::vector<MeshFamily>& MeshFamilies();

/** A uniform scatter of the free centres. */
NodeCentres UniformMesh (juce::Random& random);

} // namespace prismara
