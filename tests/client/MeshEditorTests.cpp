#include "Guessing/GuesserComponent.h"
#include "Making/Node.h"
#include "Making/ShapeShifter.h"

#include "BinaryData.h"
#include "UserInput.h"
#include "common/TriFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace prismara
{

namespace
{
juce::Image SolidPicture (int width, int height, juce::Colour colour)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    picture.clear (picture.getBounds(), colour);
    return picture;
}

/** A picture with detail everywhere: a gradient in each channel and a checkerboard. */
juce::Image DetailedPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelAt (x, y,
                                juce::Colour ((juce::uint8) (x * 255 / width), (juce::uint8) (y * 255 / height),
                                              (juce::uint8) (((x / 8 + y / 8) % 2) * 200 + 30)));

    return picture;
}

struct Editor
{
    Editor() { editor.setBounds (0, 0, 640, 480); }

    ShapeShifter editor{ 640, 480 };
};

/** The editor as it appears on screen, its nodes included. */
juce::Image Render (juce::Component& component)
{
    juce::Image image (juce::Image::RGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::magenta);
    component.paintEntireComponent (g, false);
    return image;
}

bool IsBlack (juce::Colour c, int tolerance = 0)
{
    return c.getRed() <= tolerance && c.getGreen() <= tolerance && c.getBlue() <= tolerance;
}

int VisibleNodes (const ShapeShifter& editor)
{
    int visible = 0;

    for (auto* child : editor.getChildren())
        visible += child->isVisible() ? 1 : 0;

    return visible;
}

struct FittingCase
{
    int pictureWidth, pictureHeight;
    juce::Rectangle<int> drawnArea;
};

void PrintTo (const FittingCase& c, std::ostream* os)
{
    *os << c.pictureWidth << "x" << c.pictureHeight;
}

class PictureFitting : public ::testing::TestWithParam<FittingCase>
{
};

TEST_P (PictureFitting, PictureIsCentredOnBlackWithItsProportions)
{
    const auto& c = GetParam();
    Editor e;
    e.editor.setImage (SolidPicture (c.pictureWidth, c.pictureHeight, juce::Colours::white));

    const auto& canvas = e.editor.getCanvas();
    ASSERT_EQ (canvas.getBounds(), juce::Rectangle<int> (640, 480));

    int wrong = 0;

    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
        {
            const auto pixel = canvas.getPixelAt (x, y);
            // JUCE's resampler darkens the last column of a rescaled picture a little.
            const bool ok = c.drawnArea.contains (x, y) ? pixel.getBrightness() > 0.97f : pixel == juce::Colours::black;
            wrong += ok ? 0 : 1;
        }

    EXPECT_EQ (wrong, 0);
}

INSTANTIATE_TEST_SUITE_P (
    MeshEditor, PictureFitting,
    ::testing::Values (FittingCase{ 1280, 480, { 0, 120, 640, 240 } }, FittingCase{ 320, 480, { 160, 0, 320, 480 } },
                       FittingCase{ 640, 480, { 0, 0, 640, 480 } }, FittingCase{ 4000, 3000, { 0, 0, 640, 480 } },
                       FittingCase{ 100, 100, { 80, 0, 480, 480 } }, FittingCase{ 5000, 1, { 0, 240, 640, 1 } }),
    [] (const ::testing::TestParamInfo<FittingCase>& info)
    { return std::to_string (info.param.pictureWidth) + "x" + std::to_string (info.param.pictureHeight); });

TEST (MeshEditor, NullPictureShowsTheInstructions)
{
    Editor e;
    e.editor.setImage (SolidPicture (64, 48, juce::Colours::red));
    e.editor.setImage ({});

    const auto instructions =
        juce::ImageFileFormat::loadFrom (BinaryData::instructions_jpg, (size_t)BinaryData::instructions_jpgSize);
    ASSERT_EQ (instructions.getHeight(), 480);
    const auto left = 320 - instructions.getWidth() / 2;

    for (const auto& p : { juce::Point<int> (100, 100), juce::Point<int> (300, 240), juce::Point<int> (500, 400) })
        EXPECT_EQ (e.editor.getCanvas().getPixelAt (p.x, p.y), instructions.getPixelAt (p.x - left, p.y));
}

TEST (MeshEditor, FirstSizingShowsTheInstructions)
{
    ShapeShifter editor (640, 480);
    EXPECT_TRUE (editor.getCanvas().isNull());
    editor.setBounds (0, 0, 640, 480);
    EXPECT_EQ (editor.getCanvas().getBounds(), juce::Rectangle<int> (640, 480));
    EXPECT_TRUE (editor.getWantsKeyboardFocus());
}

TEST (MeshEditor, PictureGivenBeforeTheEditorHasASizeIsFittedWhenItGetsOne)
{
    ShapeShifter editor (640, 480);
    editor.setImage (SolidPicture (1280, 480, juce::Colours::white));
    editor.setBounds (0, 0, 640, 480);

    EXPECT_EQ (editor.getCanvas().getPixelAt (320, 100), juce::Colours::black);
    EXPECT_EQ (editor.getCanvas().getPixelAt (320, 240), juce::Colours::white);
}

TEST (MeshEditor, ACanvasPreparedByItsJobIsShownAsItCameWithoutASecondFit)
{
    Editor e;
    const auto job = e.editor.canvasPreparation();
    ASSERT_EQ (job.size, juce::Point<int> (640, 480));

    auto prepared = job.prepare (SolidPicture (1280, 480, juce::Colours::white));
    const auto* preparedPixels = prepared.canvas.getPixelData();
    e.editor.setFittedImage (std::move (prepared));

    EXPECT_TRUE (e.editor.hasPicture());
    EXPECT_EQ (e.editor.getCanvas().getPixelData(), preparedPixels); // the very canvas, not a copy fitted again
    ASSERT_EQ (e.editor.getBlurredCanvas().getBounds(), juce::Rectangle<int> (640, 480));
    EXPECT_EQ (e.editor.getCanvas().getPixelAt (320, 100), juce::Colours::black);
    EXPECT_EQ (e.editor.getCanvas().getPixelAt (320, 240), juce::Colours::white);
    EXPECT_TRUE (IsBlack (e.editor.getBlurredCanvas().getPixelAt (320, 20), 8));
    EXPECT_GE (e.editor.getBlurredCanvas().getPixelAt (320, 240).getBrightness(), 0.97f);
}

TEST (MeshEditor, ResizingFitsTheCanvasAgain)
{
    Editor e;
    e.editor.setImage (SolidPicture (640, 480, juce::Colours::white));
    e.editor.setSize (640, 240);

    // The 640 x 480 canvas now fits 320 x 240 in the middle.
    EXPECT_EQ (e.editor.getCanvas().getBounds(), juce::Rectangle<int> (640, 240));
    EXPECT_EQ (e.editor.getCanvas().getPixelAt (100, 120), juce::Colours::black);
    EXPECT_EQ (e.editor.getCanvas().getPixelAt (320, 120), juce::Colours::white);
}

TEST (MeshEditor, SpaceSwitchesModesAndNodeVisibility)
{
    Editor e;
    ASSERT_EQ (VisibleNodes (e.editor), 49);

    EXPECT_TRUE (e.editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (VisibleNodes (e.editor), 0);

    EXPECT_TRUE (e.editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (VisibleNodes (e.editor), 49);
}

TEST (MeshEditor, OtherKeysAreLoggedAndPassedOn)
{
    Editor e;

    ::testing::internal::CaptureStderr();
    const bool handled = e.editor.keyPressed (juce::KeyPress ('a'));
    const auto log = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE (handled);
    EXPECT_NE (log.find ("Didn't handle keypress: " + juce::KeyPress ('a').getTextDescription().toStdString()),
               std::string::npos)
        << log;

    // With a modifier held, S is not the save key.
    EXPECT_FALSE (e.editor.keyPressed (juce::KeyPress ('S', juce::ModifierKeys::shiftModifier, 'S')));
    EXPECT_FALSE (e.editor.keyPressed (juce::KeyPress ('S', juce::ModifierKeys::ctrlModifier, 0)));
}

/** Points the desktop at a fresh folder for the life of a test: JUCE finds the desktop through
    $HOME (its ~/.config/user-dirs.dirs, else ~/Desktop). */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* home = std::getenv ("HOME"))
            previousHome = home;

        folder.getChildFile ("Desktop").createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File saveFolder() const { return folder.getChildFile ("Desktop/vantor"); }

private:
    const juce::File folder{
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("prismara-home", "", false)
    };
    juce::String previousHome;
};

TEST (MeshEditor, SavingNeverOverwrites)
{
    TemporaryHome home;
    ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
               home.saveFolder().getParentDirectory());

    Editor e;
    e.editor.setImage (DetailedPicture (640, 480));

    // The S key arrives as key code 83 with the character it types; under X11 as the
    // character itself.
    EXPECT_TRUE (e.editor.keyPressed (juce::KeyPress ('S', juce::ModifierKeys(), 's')));
    EXPECT_TRUE (e.editor.keyPressed (juce::KeyPress ('s', juce::ModifierKeys(), 's')));

    const auto first = home.saveFolder().getChildFile ("vantor.vnx");
    const auto second = home.saveFolder().getChildFile ("vantor(2).vnx");
    EXPECT_EQ (first.loadFileAsString(), e.editor.getJSON());
    EXPECT_EQ (second.loadFileAsString(), e.editor.getJSON());

    // A file already under the next name keeps its content; the save goes to the one after.
    const auto third = home.saveFolder().getChildFile ("vantor(3).vnx");
    ASSERT_TRUE (third.replaceWithText ("kept"));
    e.editor.saveToFile();
    EXPECT_EQ (third.loadFileAsString(), "kept");
    EXPECT_EQ (home.saveFolder().getChildFile ("vantor(4).vnx").loadFileAsString(), e.editor.getJSON());
    EXPECT_EQ (home.saveFolder().getNumberOfChildFiles (juce::File::findFiles), 4);
}

TEST (MeshEditor, TriDataIsOneLineOfVersionAndNineNumbersPerTriangle)
{
    Editor e;
    e.editor.setImage (DetailedPicture (640, 480));

    const auto data = e.editor.getJSON();
    EXPECT_FALSE (data.containsAnyOf ("\r\n"));

    const auto parsed = juce::JSON::parse (data);
    ASSERT_TRUE (parsed.isArray());
    EXPECT_TRUE (parsed[0].isInt());
    EXPECT_EQ ((int)parsed[0], 1);

    const auto triangles = e.editor.getTriangles (e.editor.getLines());
    ASSERT_EQ (parsed.size(), (int)triangles.size() + 1);

    for (int i = 0; i < (int)triangles.size(); ++i)
    {
        const auto& record = parsed[i + 1];
        const auto& t = triangles[(size_t)i];
        ASSERT_EQ (record.size(), 9);

        // JUCE writes the doubles with 16 or more significant digits, enough to give back each
        // single-precision quotient exactly.
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ ((float)(double)record[2 * k], (float)t[(size_t)k].x / 640.0f);
            EXPECT_EQ ((float)(double)record[2 * k + 1], (float)t[(size_t)k].y / 480.0f);
        }

        const auto colour = e.editor.getBlurredCanvas().getPixelAt (TriangleCentroid (t).x, TriangleCentroid (t).y);
        EXPECT_TRUE (record[6].isInt());
        EXPECT_EQ ((int)record[6], colour.getRed());
        EXPECT_EQ ((int)record[7], colour.getGreen());
        EXPECT_EQ ((int)record[8], colour.getBlue());
    }
}

TEST (MeshEditor, RoundTripThroughTheViewerAt640By480)
{
    Editor e;
    e.editor.setImage (DetailedPicture (640, 480));

    GuesserComponent viewer;
    viewer.setSize (640, 480);
    ASSERT_EQ (viewer.loadFromString (e.editor.getJSON()), "");

    const auto written = e.editor.getTriangles (e.editor.getLines());
    const auto& read = viewer.getLoadedTriangles();
    ASSERT_EQ (read.size(), written.size());
    const std::set<int> truncatedYs{ 63, 125, 126, 127, 250, 252, 254 };

    for (size_t i = 0; i < written.size(); ++i)
        for (size_t k = 0; k < 3; ++k)
        {
            const auto w = written[i][k];
            const auto r = read[i].triangle[k];
            EXPECT_EQ (r.x, w.x);
            EXPECT_EQ (r.y, truncatedYs.count (w.y) > 0 ? w.y - 1 : w.y);
        }
}

// Nodes stacked on a few spots make far more triangles than a mesh with a spot for each node
// (92 at most): a line and a zero-length line between stacked nodes close triangles of their
// own. Their Tri stays within the format's limits, which the server checks, and the viewer
// reads all of it.
TEST (MeshEditor, TriOfNodesStackedOnAFewSpotsStaysWithinTheFormatAndIsReadWhole)
{
    // The corners' centres and twelve spots inside, each taking every sixteenth node.
    const std::vector<juce::Point<int>> spots{ { 8, 8 },     { 8, 472 },   { 632, 8 },   { 632, 472 },
                                               { 118, 110 }, { 257, 131 }, { 396, 117 }, { 500, 138 },
                                               { 139, 240 }, { 243, 226 }, { 382, 247 }, { 521, 233 },
                                               { 125, 370 }, { 264, 356 }, { 368, 342 }, { 507, 363 } };
    Editor e;
    e.editor.setImage (DetailedPicture (640, 480));
    const auto nodes = ChildrenOfType<Node> (e.editor);

    for (size_t i = 4; i < nodes.size(); ++i)
        nodes[i]->setCentrePosition (spots[i % spots.size()]);

    const auto triangles = e.editor.getTriangles (e.editor.getLines());
    const auto triData = e.editor.getJSON();

    EXPECT_GT (triangles.size(), 92u);
    EXPECT_LE (triangles.size(), (size_t)TriFormat::maxTriangles);
    EXPECT_LE (triData.getNumBytesAsUTF8(), 3 + triangles.size() * TriFormat::maxRecordBytes);

    GuesserComponent viewer;
    viewer.setSize (640, 480);
    ASSERT_EQ (viewer.loadFromString (triData), "");
    EXPECT_EQ (viewer.getLoadedTriangles().size(), triangles.size());
}

TEST (MeshEditor, PreviewLeavesTheBandAlongTheEdgesBlack)
{
    Editor e;
    e.editor.setImage (SolidPicture (640, 480, juce::Colours::white));
    e.editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));

    const auto image = Render (e.editor);
    int inBand = 0;

    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
        {
            // The corner centres span (8, 8) to (632, 472); the 1-pixel strokes reach half a
            // pixel beyond, into the pixels at 7 and 632.
            if (x >= 7 && x <= 632 && y >= 7 && y <= 472)
                continue;

            ++inBand;
            EXPECT_EQ (image.getPixelAt (x, y), juce::Colours::black) << x << ", " << y;
        }

    EXPECT_EQ (inBand, 640 * 480 - 626 * 466);
    // Inside, the opaque triangles show the blurred white picture.
    EXPECT_EQ (image.getPixelAt (320, 240).getBrightness() > 0.9f, true);
}

TEST (MeshEditor, EditModeShowsPictureAndNodesOverTranslucentTriangles)
{
    Editor e;
    e.editor.setImage (SolidPicture (1280, 480, juce::Colours::white));

    // The band at the edges shows the canvas: black above the picture, white beside its middle.
    juce::Image editorOnly (juce::Image::RGB, 640, 480, true);
    {
        juce::Graphics g (editorOnly);
        e.editor.paint (g);
    }
    EXPECT_TRUE (IsBlack (editorOnly.getPixelAt (320, 3)));
    EXPECT_EQ (editorOnly.getPixelAt (3, 240), juce::Colours::white);

    const auto image = Render (e.editor);

    // A fixed corner node is drawn: a black ring with a white line.
    bool ringSeen = false;

    for (int x = 0; x < 16; ++x)
        ringSeen = ringSeen || IsBlack (image.getPixelAt (x, 8));

    EXPECT_TRUE (ringSeen);

    // Preview mode hides the nodes: their ring vanishes from the top margin.
    e.editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    const auto preview = Render (e.editor);
    EXPECT_TRUE (IsBlack (preview.getPixelAt (3, 240)));
}

TEST (MeshEditor, TrianglesInTheBlackMarginAreNearlyBlack)
{
    Editor e;
    e.editor.setImage (SolidPicture (1280, 480, juce::Colours::white));

    int inMargin = 0;

    for (const auto& t : e.editor.getTriangles (e.editor.getLines()))
    {
        const auto centroid = TriangleCentroid (t);

        // Well inside the margin the blur mixes in little or no white.
        if (centroid.y < 100 || centroid.y > 380)
        {
            ++inMargin;
            EXPECT_TRUE (IsBlack (e.editor.getBlurredCanvas().getPixelAt (centroid.x, centroid.y), 24))
                << centroid.x << ", " << centroid.y;
        }
    }

    EXPECT_GT (inMargin, 0);
}
} // namespace

} // namespace prismara
