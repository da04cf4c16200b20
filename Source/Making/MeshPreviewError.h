#pragma once

#include "Making/EdgeSumsCache.h"
#include "Making/MeshJoins.h"
#include "Making/PreviewErrorModel.h"
#include "Tri/TriangleGeometry.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace prismara
{

class NodeMesh;

/** The preview error of a mesh whose nodes move one at a time. It knows the mesh's triangles by
    the nodes at their corners, so the worth of moving one node is found from that node's few
    triangles alone, as long as the mesh keeps its joins; whether it does is found from the
    lines at that node. Taking new centres outright computes the whole mesh again. The sums
    along every edge are remembered, so the sides that a move leaves in place cost nothing. */
class MeshPreviewError
{
public:
    MeshPreviewError (const PreviewErrorModel& model, NodeMesh& mesh);

    /** Takes the centres, and the mesh they make, as the current ones. */
    void reset (const NodeCentres& centres);

    /** Takes the centres as the current ones when the mesh they make has a smaller error. */
    bool adoptIfCloser (const NodeCentres& centres);

    /** Takes the centres as the current ones when the acceptance, given the error of the mesh
        they make, says yes. */
    template <typename Acceptance> bool adoptIf (const NodeCentres& newCentres, Acceptance&& accepts)
    {
        auto mesh = meshOf (newCentres);

        if (! accepts (mesh.error))
            return false;

        take (newCentres, std::move (mesh));
        return true;
    }

    const NodeCentres& getCentres() const noexcept { return centres; }

    /** The current mesh's summed squared difference from the picture. */
    double getError() const noexcept { return current.error; }

    /** The change in error if the node's centre moved to the point while every triangle kept
        the nodes at its corners; nothing when one of the node's triangles would turn over or
        flatten, as the mesh could not keep its joins then. */
    std::optional<double> changeIfMoved (int node, juce::Point<int> to);

    /** Moves the node to the point when the mesh keeps all its joins, so that the error changes
        by exactly what changeIfMoved says; otherwise leaves everything as it is. */
    bool moveIfJoinsStay (int node, juce::Point<int> to);

    /** Calls back with each node that shares a triangle with the given one (some more than once). */
    template <typename Callback> void forEachNeighbour (int node, Callback&& callback) const
    {
        for (const auto index : trianglesOfNode[(size_t)node])
            for (const auto corner : current.triangles[(size_t)index])
                if (corner != node)
                    callback (corner);
    }

private:
    using Corners = std::array<int, 3>;

    struct Mesh
    {
        std::vector<MeshLine> lines;
        std::vector<Corners> triangles;
        std::vector<double> shares;
        double error = 0.0;
    };

    Mesh meshOf (const NodeCentres&);
    void take (const NodeCentres&, Mesh);
    Triangle triangleOf (const Corners&, int movedNode, juce::Point<int> to) const;
    double shareOf (const Triangle&);

    const PreviewErrorModel& model;
    NodeMesh& nodeMesh;
    MeshJoins joins;

    NodeCentres centres{};
    Mesh current;
    std::array<std::vector<int>, meshNodeCount> trianglesOfNode;

    EdgeSumsCache edges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeshPreviewError)
};

} // namespace prismara
