/*
 * Shows a picture under a mesh of nodes and turns the node positions into coloured triangles, on
 * screen or in a file. The mesh itself is not stored here: painting and saving each take the
 * nodes' centres, compute the lines, then the triangles from those lines, and colour each triangle
 * from the blurred picture. Dragging and fitting both pass through recordMoves(), so undo and redo
 * cover them alike. The sharp and blurred canvases are replaced together, since positions in one
 * are looked up in the other.
 */
#include "Making/ShapeShifter.h"

#include "BinaryData.h"
#include "Tri/MeshPainting.h"
#include "Tri/NodeMesh.h"
#include "Tri/TriDataWriting.h"
#include "Making/PicturePoints.h"
#include "common/TriFormat.h"

#include <algorithm>

namespace prismara
{

namespace
{
// What the fit may spend on refining the nodes' places, some 25 ms for a 640 x 480 picture; the
// first few thousand trials bring most of the gain.
constexpr RefinementBudget fitRefinementBudget{ 7000, 130 };
} // namespace

ShapeShifter::ShapeShifter (int width, int height) : mesh (std::make_unique<NodeMesh>())
{
    constexpr int nodeSize = 16;
    // For 640 x 480 the last corner box starts at (624, 464). These boxes go to the lowest node
    // indexes, which fitToPicture() relies on to leave them in place.
    const juce::Rectangle<int> corners[fixedCorners] = { { 0, 0, nodeSize, nodeSize },
                                                         { 0, height - nodeSize, nodeSize, nodeSize },
                                                         { width - nodeSize, 0, nodeSize, nodeSize },
                                                         { width - nodeSize, height - nodeSize, nodeSize, nodeSize } };
    auto& random = juce::Random::getSystemRandom();

    for (int i = 0; i < meshNodeCount; ++i)
    {
        auto& node = nodes[(size_t)i];
        addAndMakeVisible (node);

        if (i < fixedCorners)
        {
            node.setBounds (corners[i]);
            node.setCanBeMoved (false);
        }
        else
        {
            // nextInt() excludes its limit, so with a width of 640 x runs from 0 to 623 and the
            // node stays inside. The limit must be positive, so the editor has to be larger than a
            // node in both directions.
            const int x = random.nextInt (width - nodeSize);
            const int y = random.nextInt (height - nodeSize);
            node.setBounds (x, y, nodeSize, nodeSize);
            node.onMoved = [this, &node] (juce::Rectangle<int> from, juce::Rectangle<int> to) {
                recordMoves ({ { &node, from, to } });
            };
        }
    }
}

ShapeShifter::~ShapeShifter() = default;

// NodeMesh reuses its working storage and so is not const; reaching it through a pointer lets this
// const method call it. Two calls must therefore not run at the same time.
std::vector<MeshLine> ShapeShifter::getLines() const
{
    return mesh->getLines (getNodeCentres());
}

std::vector<Triangle> ShapeShifter::getTriangles (const std::vector<MeshLine>& lines) const
{
    return mesh->getTriangles (lines, getNodeCentres());
}

NodeCentres ShapeShifter::getNodeCentres() const
{
    NodeCentres centres;

    for (size_t i = 0; i < nodes.size(); ++i)
        centres[i] = nodes[i].getBounds().getCentre();

    return centres;
}

namespace
{
// Each triangle of the mesh takes three of the walk's positions, two for each line between a pair
// of nodes: every Tri the editor writes is within the format's limit.
static_assert (TriFormat::maxTriangles >= 2 * (meshNodeCount * (meshNodeCount - 1) / 2) / 3);

// Letter keys as key presses, whose comparison ignores the letter's case: Linux reports the
// plain S key as 's', other platforms as 'S'. No modifier may be held but those given.
const juce::KeyPress saveKey ('s', juce::ModifierKeys(), 0);
const juce::KeyPress fitKey ('f', juce::ModifierKeys(), 0);
const juce::KeyPress undoKey ('z', juce::ModifierKeys::ctrlModifier, 0);
const juce::KeyPress redoKeys[] = { { 'z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0 },
                                    { 'y', juce::ModifierKeys::ctrlModifier, 0 } };
} // namespace

void ShapeShifter::setImage (juce::Image picture)
{
    // Taken from the picture as passed in, because fitCanvas() replaces an invalid one with the
    // built-in instructions.
    pictureGiven = picture.isValid();
    fitCanvas (picture);

    if (onChange != nullptr)
        onChange();
}

// Skips the fitting when the canvas already has exactly the editor's size. Any other canvas, such
// as 800 x 600 in a 640 x 480 editor, is fitted again by setImage(), which also deals with an
// invalid one.
void ShapeShifter::setFittedImage (FittedCanvas fitted)
{
    if (! fitted.canvas.isValid() || fitted.canvas.getBounds() != getLocalBounds())
        return setImage (fitted.canvas);

    pictureGiven = true;
    showCanvas (std::move (fitted));

    if (onChange != nullptr)
        onChange();
}

void ShapeShifter::fitCanvas (juce::Image picture)
{
    if (! picture.isValid())
        picture =
            juce::ImageFileFormat::loadFrom (BinaryData::instructions_jpg, (size_t)BinaryData::instructions_jpgSize);

    // With no area there is nothing to fit onto: the picture waits as it is until resized()
    // fits it to the editor's first real size.
    if (getWidth() <= 0 || getHeight() <= 0)
        return showCanvas ({ picture, {} });

    showCanvas (FitOntoCanvas (picture, getWidth(), getHeight()));
}

void ShapeShifter::showCanvas (FittedCanvas fitted)
{
    setWantsKeyboardFocus (true);
    canvas = std::move (fitted.canvas);
    blurredCanvas = std::move (fitted.blurred);
    repaint();
}

juce::String ShapeShifter::getJSON() const
{
    std::vector<ColouredTriangle> triangles;

    for (const auto& triangle : getTriangles (getLines()))
        triangles.push_back ({ triangle, colourOf (triangle) });

    return WriteTriData (triangles, getWidth(), getHeight());
}

// Takes a file name not yet in use, so earlier saves are kept. A failure to create or open the
// file ends the save without a message.
void ShapeShifter::saveToFile() const
{
    const juce::File folder (juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getFullPathName() +
                             "/vantor");

    if (! folder.exists())
        folder.createDirectory();

    const auto file = folder.getNonexistentChildFile ("vantor", ".vnx", true);

    if (file.create().failed())
        return;

    juce::FileOutputStream stream (file, 32768);

    if (stream.failedToOpen())
        return;

    // The two false flags give UTF-8 without a byte order mark, and the null line ending leaves
    // the text's own line breaks as they are.
    stream.writeText (getJSON(), false, false, nullptr);
}

void ShapeShifter::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    const auto lines = getLines();
    const auto triangles = getTriangles (lines);

    if (previewMode)
    {
        for (const auto& triangle : triangles)
        {
            g.setColour (colourOf (triangle));
            PaintTriangle (g, triangle);
        }

        return;
    }

    g.drawImageAt (canvas, 0, 0);

    for (const auto& triangle : triangles)
    {
        // At this opacity a triangle channel of 200 over a picture channel of 100 shows as 160.
        g.setColour (colourOf (triangle).withAlpha (0.6f));
        PaintTriangle (g, triangle);
    }

    // Every line twice: a broad dark band with a thin light line along its middle.
    for (const auto& [colour, thickness] :
         { std::pair{ juce::Colours::black, 4.0f }, std::pair{ juce::Colours::white, 1.0f } })
    {
        // The passes form the outer loop so that all dark bands are down before the first light
        // line; otherwise a later band would cover earlier light lines where they meet.
        g.setColour (colour.withAlpha (0.6f));

        for (const auto& meshLine : lines)
            PaintLine (g, meshLine.line, thickness);
    }
}

bool ShapeShifter::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        setPreviewMode (! previewMode);
        return true;
    }

    if (key == saveKey)
    {
        saveToFile();
        return true;
    }

    if (key == fitKey)
    {
        fitToPicture();
        return true;
    }

    if (key == undoKey)
    {
        undoManager.undo();
        return true;
    }

    if (std::find (std::begin (redoKeys), std::end (redoKeys), key) != std::end (redoKeys))
    {
        undoManager.redo();
        return true;
    }

    juce::Logger::outputDebugString ("Didn't handle keypress: " + key.getTextDescription());
    return false;
}

// Keeps centres half a node away from the edges: for 640 x 480 and 16-pixel nodes the reach starts
// at (8, 8) and measures 624 x 464. The first node's size stands for all.
NodeRoom ShapeShifter::getNodeRoom() const
{
    const auto size = nodes.front().getWidth();
    return { getLocalBounds().reduced (size / 2), size };
}

void ShapeShifter::fitToPicture()
{
    const auto half = nodes.front().getWidth() / 2;
    const auto room = getNodeRoom();
    auto centres = getNodeCentres();

    // The fixed nodes' centres are taken already.
    const std::vector<juce::Point<int>> fixedCentres (centres.begin(), centres.begin() + fixedCorners);
    const auto points = StrongestPicturePoints (canvas, meshNodeCount - fixedCorners, room.reach, fixedCentres);
    // Fewer points than free nodes leave the remaining centres where they were; more would run
    // past the end of the array.
    std::copy (points.begin(), points.end(), centres.begin() + fixedCorners);

    // Then the nodes are moved while the triangles come closer to the picture.
    RefineNodeCentres (centres, fixedCorners, canvas, blurredCanvas, room, fitRefinementBudget, *mesh);

    std::vector<NodeMoves::Move> moves;

    for (int i = fixedCorners; i < meshNodeCount; ++i)
    {
        auto& node = nodes[(size_t)i];
        // Turns a centre back into a box: (100, 60) with a half size of 8 gives a corner at (92,
        // 52).
        const auto to = node.getBounds().withPosition (centres[(size_t)i] - juce::Point<int> (half, half));

        if (to != node.getBounds())
            moves.push_back ({ &node, node.getBounds(), to });
    }

    recordMoves (std::move (moves));
}

// Each call becomes one undo step, since without a new transaction the undo manager would join it
// to the previous one. The manager takes ownership of the action and performs it at once, which is
// what moves the nodes after a fit. An empty list adds no step.
void ShapeShifter::recordMoves (std::vector<NodeMoves::Move> moves)
{
    if (moves.empty())
        return;

    undoManager.beginNewTransaction();
    undoManager.perform (new NodeMoves (std::move (moves)));
}

void ShapeShifter::setPreviewMode (bool preview)
{
    if (preview == previewMode)
        return;

    previewMode = preview;

    for (auto& node : nodes)
        node.setVisible (! previewMode);

    repaint();

    if (onChange != nullptr)
        onChange();
}

void ShapeShifter::resized()
{
    // Starts from the canvas now shown; while there is none, this brings in the built-in picture.
    fitCanvas (canvas);
}

// One sample at the centroid stands for the whole triangle. Painting and saving both use it, so
// the file gets the colours seen in the preview. Outside the image, or without one, getPixelAt()
// gives transparent black.
juce::Colour ShapeShifter::colourOf (const Triangle& triangle) const
{
    const auto centroid = TriangleCentroid (triangle);
    return blurredCanvas.getPixelAt (centroid.x, centroid.y);
}

} // namespace prismara
