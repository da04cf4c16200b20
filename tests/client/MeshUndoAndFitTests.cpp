#include "Making/Node.h"
#include "Fit/PicturePoints.h"
#include "Making/ShapeShifter.h"

#include "MessageLoop.h"
#include "UserInput.h"

#include <gtest/gtest.h>

namespace prismara
{

namespace
{
using Places = std::vector<juce::Rectangle<int>>;

const juce::KeyPress undoKey ('z', juce::ModifierKeys::ctrlModifier, 0);
const juce::KeyPress fitKey ('f', juce::ModifierKeys(), 0);

/** Black with white rectangles: their corners are the picture's only corners. */
juce::Image RectanglesPicture (const std::vector<juce::Rectangle<int>>& rectangles)
{
    juce::Image picture (juce::Image::RGB, 640, 480, true);
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);

    for (const auto& r : rectangles)
        g.fillRect (r);

    return picture;
}

const std::vector<juce::Rectangle<int>> threeRectangles{ { 100, 80, 120, 90 },
                                                         { 360, 60, 200, 140 },
                                                         { 180, 280, 260, 130 } };

/** The mesh editor in a window, its free nodes in a known row-by-row layout, as a player meets it
    after the first picture arrived. */
class MeshUndo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.setSize (640, 480);
        nodes = ChildrenOfType<Node> (editor);

        for (size_t i = 4; i < nodes.size(); ++i)
            nodes[i]->setBounds (40 + 60 * (int)((i - 4) % 9), 40 + 80 * (int)((i - 4) / 9), 16, 16);

        window = std::make_unique<TestWindow> (editor);
        ASSERT_TRUE (PumpUntil ([this] { return editor.isShowing(); }));
    }

    Places places() const
    {
        Places result;

        for (auto* node : nodes)
            result.push_back (node->getBounds());

        return result;
    }

    /** Drags node i by the given distance, grabbing it at its centre. */
    void drag (size_t i, juce::Point<int> by)
    {
        const auto centre = nodes[i]->getBounds().getCentre();
        DragThroughPeer (editor, centre, centre + by);
    }

    bool press (const juce::KeyPress& key) { return PressKey (editor, key); }

    /** The summed squared difference between the picture and what a guessing player sees. */
    static double PreviewError (ShapeShifter& shifter)
    {
        shifter.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
        juce::Image preview (juce::Image::RGB, 640, 480, true);
        {
            juce::Graphics g (preview);
            shifter.paintEntireComponent (g, false);
        }
        shifter.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));

        double error = 0.0;

        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
            {
                const auto p = preview.getPixelAt (x, y), q = shifter.getCanvas().getPixelAt (x, y);

                for (const int d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue() })
                    error += (double)(d * d);
            }

        return error;
    }

    /** A click on a node, which moves nothing, gives the editor the keyboard focus. */
    void focusEditor() { ClickAt (editor, nodes[30]->getBounds().getCentre()); }

    ShapeShifter editor{ 640, 480 };
    std::vector<Node*> nodes;
    std::unique_ptr<TestWindow> window;
};

TEST_F (MeshUndo, EachDragIsOneStepBackAndForth)
{
    const auto start = places();
    drag (10, { 23, 17 });
    const auto afterFirst = places();
    drag (20, { -30, 12 });
    const auto afterSecond = places();
    ASSERT_NE (afterFirst, start);
    ASSERT_NE (afterSecond, afterFirst);
    ASSERT_TRUE (editor.hasKeyboardFocus (true)) << "a click on a node gives the editor the focus";

    EXPECT_TRUE (press (undoKey));
    EXPECT_EQ (places(), afterFirst);
    EXPECT_TRUE (press (undoKey));
    EXPECT_EQ (places(), start);
    EXPECT_TRUE (press (undoKey)) << "nothing left to undo, still the editor's key";
    EXPECT_EQ (places(), start);

    // Both redo keys step forward again.
    EXPECT_TRUE (press (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (places(), afterFirst);
    EXPECT_TRUE (press (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (places(), afterSecond);
}

TEST_F (MeshUndo, DragsThatMoveNothingRecordNothing)
{
    const auto start = places();
    drag (10, { 23, 17 });
    const auto afterMove = places();

    // Out and back in one drag, a drag of a fixed corner node, and a plain click.
    const auto centre = nodes[20]->getBounds().getCentre();
    DragAlong (editor, { centre, centre + juce::Point<int> (40, 0), centre + juce::Point<int> (40, 30), centre });
    DragThroughPeer (editor, { 8, 8 }, { 200, 200 });
    ClickAt (editor, nodes[30]->getBounds().getCentre());
    ASSERT_EQ (places(), afterMove);

    press (undoKey);
    EXPECT_EQ (places(), start);
}

TEST_F (MeshUndo, ANewDragAfterUndoDropsTheRedo)
{
    drag (10, { 23, 17 });
    press (undoKey);
    drag (11, { 5, 30 });
    const auto afterNewDrag = places();

    press (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (places(), afterNewDrag);
}

TEST_F (MeshUndo, TheFitBringsThePreviewCloserToThePictureInOneStep)
{
    editor.setImage (RectanglesPicture (threeRectangles));
    focusEditor();
    const auto before = places();
    const auto errorBefore = PreviewError (editor);

    EXPECT_TRUE (press (fitKey));
    const auto fitted = places();
    ASSERT_NE (fitted, before);
    EXPECT_LT (PreviewError (editor), errorBefore * 0.5);

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (fitted[i], before[i]) << "fixed corner " << i;

    // Every node stays wholly inside the editor, and none covers another's centre.
    for (size_t i = 0; i < fitted.size(); ++i)
    {
        EXPECT_TRUE (editor.getLocalBounds().contains (fitted[i])) << i;

        for (size_t j = i + 1; j < fitted.size(); ++j)
            EXPECT_GE (fitted[i].getCentre().getDistanceFrom (fitted[j].getCentre()), 16) << i << " " << j;
    }

    press (undoKey);
    EXPECT_EQ (places(), before);
    press (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (places(), fitted);
}

TEST_F (MeshUndo, AFitOnAPictureWithoutDetailMovesNothing)
{
    editor.setImage (RectanglesPicture ({}));
    drag (10, { 23, 17 });
    const auto afterDrag = places();

    EXPECT_TRUE (press (fitKey));
    EXPECT_EQ (places(), afterDrag);

    // The undo history holds the drag only.
    press (undoKey);
    EXPECT_EQ (nodes[10]->getBounds().getPosition(), afterDrag[10].getPosition() - juce::Point<int> (23, 17));
}

TEST (PicturePoints, EveryCornerOfAFewShapesGetsAPoint)
{
    const auto points = StrongestPicturePoints (RectanglesPicture (threeRectangles), 45, { 8, 8, 624, 464 }, {});
    ASSERT_EQ (points.size(), 45u);

    for (const auto& r : threeRectangles)
        for (const auto corner : { r.getTopLeft(), r.getTopRight(), r.getBottomLeft(), r.getBottomRight() })
        {
            const auto nearest = std::min_element (points.begin(), points.end(),
                                                   [&] (auto a, auto b)
                                                   { return a.getDistanceFrom (corner) < b.getDistanceFrom (corner); });
            // The search runs at half size, so a point may lie a few pixels off.
            EXPECT_LE (nearest->getDistanceFrom (corner), 4) << corner.toString();
        }
}

TEST (PicturePoints, SpreadOverTheAreaAwayFromThePointsTaken)
{
    // Fine detail everywhere: a checkerboard of 4-pixel squares has corners at every step.
    juce::Image picture (juce::Image::RGB, 640, 480, true);
    {
        juce::Graphics g (picture);
        g.fillCheckerBoard (picture.getBounds().toFloat(), 4.0f, 4.0f, juce::Colours::white, juce::Colours::black);
    }

    const std::vector<juce::Point<int>> taken{ { 8, 8 }, { 8, 472 }, { 632, 8 }, { 632, 472 } };
    const juce::Rectangle<int> area (8, 8, 624, 464);
    const auto points = StrongestPicturePoints (picture, 45, area, taken);

    ASSERT_EQ (points.size(), 45u);

    for (const auto& point : points)
        EXPECT_TRUE (area.contains (point)) << point.toString();

    auto all = taken;
    all.insert (all.end(), points.begin(), points.end());

    for (size_t i = 0; i < all.size(); ++i)
    {
        for (size_t j = i + 1; j < all.size(); ++j)
            // Spread evenly, 45 points in this area would stand 80 pixels apart.
            EXPECT_GE (all[i].getDistanceFrom (all[j]), 40) << all[i].toString() << " " << all[j].toString();
    }
}
} // namespace

} // namespace prismara
