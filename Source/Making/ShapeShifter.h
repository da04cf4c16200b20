#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Making/MeshRefinement.h"
#include "Making/Node.h"
#include "Making/NodeMoves.h"
#include "Pictures/CanvasFit.h"
// The editor comes with the triangle functions: its lines and triangles are made of their types.
#include "Tri/TriangleGeometry.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace prismara
{

class NodeMesh;

/** The mesh editor: 49 draggable nodes, four of them fixed in the corners, whose centres are
    joined into non-crossing lines and the triangles those lines enclose. */
class ShapeShifter : public juce::Component
{
public:
    /** The fixed corner nodes come first among the nodes. */
    static constexpr int fixedCorners = 4;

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

    /** Shows a picture that was fitted onto a canvas of the editor's size already (on a worker,
        by FitOntoCanvas), as setImage does, without fitting it on the message thread. A canvas of
        another size is fitted again, as on resized(). */
    void setFittedImage (FittedCanvas fitted);

    /** Whether the editor holds a picture that was given to it, rather than its instructions. */
    bool hasPicture() const noexcept { return pictureGiven; }

    /** Preview mode shows what a guessing player sees; edit mode the picture and the nodes. */
    bool isPreviewing() const noexcept { return previewMode; }
    void setPreviewMode (bool preview);

    /** Called after every switch between edit and preview mode (by key or setPreviewMode) and
        after every setImage and setFittedImage. */
    std::function<void()> onChange;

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

    /** Where a free node may stand: wholly inside the editor, a node's width from every other. */
    NodeRoom getNodeRoom() const;

    /** Moves the free nodes onto the picture's strongest corners and edges, spread over it, as
        one step that can be undone; the fixed corner nodes stay. */
    void fitToPicture();

    /** Space switches between edit and preview mode, S saves the Tri data, F fits the mesh to
        the picture, Ctrl+Z undoes a move of nodes and Ctrl+Shift+Z or Ctrl+Y redoes it; other
        keys pass on. */
    bool keyPressed (const juce::KeyPress&) override;

    /** Fits the current canvas to the new size. */
    void resized() override;

private:
    void fitCanvas (juce::Image picture);
    void showCanvas (FittedCanvas fitted);
    NodeCentres getNodeCentres() const;
    void recordMoves (std::vector<NodeMoves::Move> moves);
    juce::Colour colourOf (const Triangle&) const;

    std::array<Node, meshNodeCount> nodes;
    juce::Image canvas;
    juce::Image blurredCanvas;
    bool previewMode = false;
    bool pictureGiven = false;

    // Declared after the nodes, which its steps move, so that it goes first.
    juce::UndoManager undoManager;

    // Working storage reused by every recompute; the mesh itself is never cached.
    std::unique_ptr<NodeMesh> mesh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeShifter)
};

} // namespace prismara
