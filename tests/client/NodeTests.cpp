/*
 * Drives mesh nodes with mouse drags sent through a window's peer, and paints single nodes into
 * images to check their pixels. The dragging fixtures put a parent in a TestWindow; a test then
 * gives DragThroughPeer a start and an end in the parent's coordinates and compares the node's
 * bounds with the expected ones. Tests that count paints must pump the message loop, first to let
 * the window's own paints pass and again to let a requested one arrive. The painting tests need no
 * window, as they call paintEntireComponent directly.
 */
#include "Making/Node.h"
#include "Making/ShapeShifter.h"

#include "MessageLoop.h"
#include "UserInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace prismara
{

namespace
{
/** A plain 640 x 480 parent that counts its paints, so a test sees the node's repaint request. */
class CountingParent : public juce::Component
{
public:
    CountingParent() { setSize (640, 480); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkgrey);
        // JUCE paints from the message loop, so a test sees this count rise only after pumping.
        ++paints;
    }

    int paints = 0;
};

class NodeDragging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.addAndMakeVisible (node);
        node.setBounds (100, 100, 16, 16);
        window = std::make_unique<TestWindow> (parent);
        // The window has painted before a test sends it mouse input. If no paint comes, this fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_TRUE (PumpUntil ([this] { return parent.paints > 0; }));
    }

    /** Lets the window's own exposes and repaints pass, so later paints come from the test.
        On a loaded machine an expose can come a good while after the window shows. */
    void waitForPaintsToSettle()
    {
        // No count equals -1, so at least one full wait takes place. The loop ends when a whole
        // wait brings no paint: a count going from 1 to 3 in the first wait needs a second one
        // that leaves it at 3.
        for (int seen = -1; seen != parent.paints;)
        {
            seen = parent.paints;
            PumpFor (500);
        }
    }

    // Members are destroyed in reverse order, so the window goes before the node and parent that
    // it shows.
    CountingParent parent;
    Node node;
    std::unique_ptr<TestWindow> window;
};

TEST_F (NodeDragging, FollowsTheMouseFromWhereItWasGrabbed)
{
    // The press is 3 right and 5 down from the node's corner at (100, 100). Keeping that offset, a
    // release at (203, 145) puts the corner at (200, 140).
    DragThroughPeer (parent, { 103, 105 }, { 203, 145 });
    EXPECT_EQ (node.getBounds(), juce::Rectangle<int> (200, 140, 16, 16));
}

TEST_F (NodeDragging, StaysWhollyInsideItsParent)
{
    struct Case
    {
        juce::Point<int> to;
        juce::Rectangle<int> bounds;
    };

    // Grabbed at its centre; beyond each edge it stays flush with that edge.
    const Case cases[] = {
        { { -50, 200 }, { 0, 192, 16, 16 } }, { { 900, 200 }, { 624, 192, 16, 16 } },
        { { 300, -50 }, { 292, 0, 16, 16 } }, { { 300, 900 }, { 292, 464, 16, 16 } },
        { { -50, -50 }, { 0, 0, 16, 16 } },   { { 900, 900 }, { 624, 464, 16, 16 } },
    };

    for (const auto& c : cases)
    {
        // Each case starts from the same place, so that the press at (308, 208) is 8 pixels inside
        // the node both ways. A release at (900, 200) then asks for x = 892, which is held to 640
        // - 16 = 624, while y becomes 192.
        node.setBounds (300, 200, 16, 16);
        DragThroughPeer (parent, { 308, 208 }, c.to);
        EXPECT_EQ (node.getBounds(), c.bounds) << c.to.toString();
    }

    // Flush against the right and bottom edges, the centre lies 8 pixels inside.
    EXPECT_EQ (node.getBounds().getCentre(), juce::Point<int> (632, 472));
}

TEST_F (NodeDragging, RepaintsItsParentAfterADragStep)
{
    // A late expose would also raise the count, and the test would then pass without any repaint
    // from the node.
    waitForPaintsToSettle();
    const int before = parent.paints;

    DragThroughPeer (parent, { 108, 108 }, { 150, 150 });
    EXPECT_TRUE (PumpUntil ([&] { return parent.paints > before; }));
}

TEST_F (NodeDragging, FixedNodeNeitherMovesNorRepaints)
{
    node.setCanBeMoved (false);
    waitForPaintsToSettle();
    const int before = parent.paints;

    DragThroughPeer (parent, { 108, 108 }, { 300, 300 });
    // A repaint is only queued when asked for, so without this wait the count would be unchanged
    // even if the node had requested one.
    PumpFor (200);

    EXPECT_EQ (node.getBounds(), juce::Rectangle<int> (100, 100, 16, 16));
    EXPECT_EQ (parent.paints, before);
}

TEST (NodePainting, DrawsARingAndLeavesItsMiddleClear)
{
    Node node;
    node.setBounds (0, 0, 16, 16);
    // The last argument clears the image, so pixels the node leaves alone stay transparent.
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    {
        juce::Graphics g (image);
        node.paintEntireComponent (g, false);
    }

    EXPECT_TRUE (image.getPixelAt (8, 8).isTransparent()); // the middle
    EXPECT_TRUE (image.getPixelAt (0, 0).isTransparent()); // outside the ring

    // The black band, 4 pixels wide around radius 6, with a thin white line along its middle.
    EXPECT_EQ (image.getPixelAt (3, 8).getAlpha(), 255);
    // Pixel (3, 8) lies about 4 to 5 from the centre at (8, 8): inside the black band, which spans
    // 4 to 8, and clear of the white line from 5.5 to 6.5.
    EXPECT_LT (image.getPixelAt (3, 8).getBrightness(), 0.1f);

    float brightest = 0.0f;
    // Going down column 8, the white line spans y = 1.5 to 2.5 and so half covers rows 1 and 2.
    // Neither becomes fully white, hence the low threshold below.
    for (int y = 0; y < 5; ++y)
        brightest = std::max (brightest, image.getPixelAt (8, y).getBrightness());

    EXPECT_GT (brightest, 0.3f);
}

TEST (NodePainting, RingFromItsPictureMatchesTheRingDrawnOverEachBackground)
{
    Node node;
    node.setBounds (0, 0, 16, 16);

    for (const auto background : { juce::Colours::black, juce::Colours::white, juce::Colour (200, 40, 90) })
    {
        juce::Image painted (juce::Image::RGB, 16, 16, true), drawn (juce::Image::RGB, 16, 16, true);
        painted.clear (painted.getBounds(), background);
        drawn.clear (drawn.getBounds(), background);
        {
            juce::Graphics g (painted);
            node.paintEntireComponent (g, false);
        }
        {
            // The reference is drawn straight onto the background: radius 6 around (8, 8), black
            // first, as the white line must lie on top.
            juce::Graphics g (drawn);
            g.setColour (juce::Colours::black);
            g.drawEllipse ({ 2.0f, 2.0f, 12.0f, 12.0f }, 4.0f);
            g.setColour (juce::Colours::white);
            g.drawEllipse ({ 2.0f, 2.0f, 12.0f, 12.0f }, 1.0f);
        }

        int largest = 0, ringPixels = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const auto a = painted.getPixelAt (x, y), b = drawn.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (a.getRed() - b.getRed()),
                                      std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
                ringPixels += a != background ? 1 : 0;
            }

        // Rounding in the ring's own transparent picture may move a level or two.
        EXPECT_LE (largest, 2) << background.toDisplayString (false);
        // On black only the white line changes pixels. It is about 38 long (2 x pi x 6), and
        // anti-aliasing spreads it over more pixels than that.
        EXPECT_GT (ringPixels, 40) << background.toDisplayString (false);
    }
}

TEST (MeshNodes, CornersAreFixedAndTheOthersScatteredInsideTheLayout)
{
    ShapeShifter shifter (640, 480);
    const auto nodes = ChildrenOfType<Node> (shifter);
    ASSERT_EQ (nodes.size(), (size_t)meshNodeCount);

    // The first four nodes run down the left side and then down the right;
    // CornerNodesCannotBeDragged lists its grips in the same order.
    EXPECT_EQ (nodes[0]->getBounds(), juce::Rectangle<int> (0, 0, 16, 16));
    EXPECT_EQ (nodes[1]->getBounds(), juce::Rectangle<int> (0, 464, 16, 16));
    EXPECT_EQ (nodes[2]->getBounds(), juce::Rectangle<int> (624, 0, 16, 16));
    EXPECT_EQ (nodes[3]->getBounds(), juce::Rectangle<int> (624, 464, 16, 16));

    for (size_t i = 4; i < nodes.size(); ++i)
    {
        const auto bounds = nodes[i]->getBounds();
        // Contains leaves out the right and bottom edges, so a position is at most (623, 463) and
        // the whole 16 x 16 node fits in 640 x 480.
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, 624, 464).contains (bounds.getPosition())) << bounds.toString();
        EXPECT_EQ (bounds.getWidth(), 16);
        EXPECT_EQ (bounds.getHeight(), 16);
    }

    for (auto* node : nodes)
        EXPECT_TRUE (node->isVisible());
}

class MeshNodeDragging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shifter.setSize (640, 480);
        nodes = ChildrenOfType<Node> (shifter);
        window = std::make_unique<TestWindow> (shifter);
    }

    ShapeShifter shifter{ 640, 480 };
    std::vector<Node*> nodes;
    std::unique_ptr<TestWindow> window;
};

TEST_F (MeshNodeDragging, CornerNodesCannotBeDragged)
{
    // Free nodes out of the way, so each press lands on its corner node.
    for (size_t i = 4; i < nodes.size(); ++i)
        nodes[i]->setBounds (300, 200, 16, 16);

    // These are the centres of the corner nodes: node 1 at (0, 464) is gripped at (8, 472).
    const juce::Point<int> grips[] = { { 8, 8 }, { 8, 472 }, { 632, 8 }, { 632, 472 } };

    for (size_t corner = 0; corner < 4; ++corner)
    {
        const auto before = nodes[corner]->getBounds();
        DragThroughPeer (shifter, grips[corner], { 320, 240 });
        EXPECT_EQ (nodes[corner]->getBounds(), before) << corner;
    }
}

TEST_F (MeshNodeDragging, TheLaterOfOverlappingNodesTakesTheMouse)
{
    // The free nodes go into rows of 30 from y = 300 down, away from the press. Node 35, for
    // example, goes to (80, 320).
    for (size_t i = 4; i < nodes.size(); ++i)
        nodes[i]->setBounds (16 * (int)(i % 30), 300 + 20 * (int)(i / 30), 16, 16);

    nodes[10]->setBounds (200, 100, 16, 16);
    // The two overlap from x = 204 to 216, so the press at x = 210 is inside both. JUCE puts later
    // children in front, so node 20 should get it and move down by 100.
    nodes[20]->setBounds (204, 100, 16, 16);

    DragThroughPeer (shifter, { 210, 108 }, { 210, 208 });

    EXPECT_EQ (nodes[10]->getBounds(), juce::Rectangle<int> (200, 100, 16, 16));
    EXPECT_EQ (nodes[20]->getBounds(), juce::Rectangle<int> (204, 200, 16, 16));
}
} // namespace

} // namespace prismara
