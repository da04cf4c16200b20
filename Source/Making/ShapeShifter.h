#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Making/Node.h"

#include <array>
#include <memory>
#include <vector>

/** Three mesh points in a fixed order (vertex 0, 1, 2), in pixels of the component that holds
    them, y downwards. */
using Triangle = std::array<juce::Point<int>, 3>;

/** True when both triangles hold the same three points, counted with repetition, in any order. */
bool TrianglesAreTheSame (const Triangle& a, const Triangle& b);

/** The mesh's point-in-triangle test. A vertex is never inside; a point on an edge is inside
    only when the vertices run clockwise on the screen, and for a degenerate triangle every
    point of its straight line other than the vertices is inside. */
bool PointInsideTriangle (const Triangle& t, const juce::Point<int>& p);

/** The pixel at which a triangle's colour is sampled: the coordinate sums times 0.333, truncated. */
juce::Point<int> TriangleCentroid (const Triangle& t);

/** A line between two node centres: its start is the centre of the lower-index node, and its
    length is the Euclidean distance truncated towards zero. */
struct MeshLine
{
    int length;
    juce::Line<int> line;
};

constexpr int meshNodeCount = 49;

/** The centres of the mesh's nodes, in node index order. */
using NodeCentres = std::array<juce::Point<int>, meshNodeCount>;

class NodeMesh;

/** The mesh editor: 49 draggable nodes, four of them fixed in the corners, whose centres are
    joined into non-crossing lines and the triangles those lines enclose. */
class ShapeShifter : public juce::Component
{
public:
    /** Lays the nodes out within a width x height area: the corners fixed, the others at random. */
    ShapeShifter (int width, int height);
    ~ShapeShifter() override;

    /** The kept lines between node centres, shortest first: each line crosses no shorter one. */
    std::vector<MeshLine> getLines() const;

    /** The triangles enclosed by the given lines that hold no node centre, in the order found. */
    std::vector<Triangle> getTriangles (const std::vector<MeshLine>& lines) const;

    /** Fits the picture onto a black canvas of the editor's size, centred with its proportions,
        and keeps a blurred copy from which the triangles take their colours. A null picture
        stands for no picture and shows the instructions. The mesh and the mode stay as they are. */
    void setImage (juce::Image picture);

    /** The mesh over the current picture as Tri data: one line of JSON. */
    juce::String getJSON() const;

    /** Writes the Tri data of the moment to a new file in the "vantor" folder on the desktop; no
        existing file is ever overwritten. Failures are silent. */
    void saveToFile() const;

    /** The fitted picture on black, and the blurred copy that the colours are sampled from. */
    const juce::Image& getCanvas() const noexcept { return canvas; }
    const juce::Image& getBlurredCanvas() const noexcept { return blurredCanvas; }

    /** Edit mode shows the picture, the translucent triangles and the lines under the nodes;
        preview mode only the opaque triangles on black, as a guessing player sees them. */
    void paint (juce::Graphics&) override;

    /** Space switches between edit and preview mode, S saves the Tri data; other keys pass on. */
    bool keyPressed (const juce::KeyPress&) override;

    /** Fits the current canvas to the new size. */
    void resized() override;

private:
    NodeCentres getNodeCentres() const;
    juce::Colour colourOf (const Triangle&) const;

    std::array<Node, meshNodeCount> nodes;
    juce::Image canvas;
    juce::Image blurredCanvas;
    bool previewMode = false;

    // Working storage reused by every recompute; the mesh itself is never cached.
    std::unique_ptr<NodeMesh> mesh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeShifter)
};
