// A Tri as a browser draws the server's SVG of it, beside the same Tri data drawn by the client's
// own viewer: the two must agree but for the antialiasing along triangle edges. The pictures are
// kept in the build folder for a person to look at.
#include "HeadlessChromium.h"
#include "PictureComparison.h"
#include "ServerProcess.h"

#include "BinaryData.h"
#include "Guessing/GuesserComponent.h"
#include "Making/ShapeShifter.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <iostream>

namespace prismara
{

namespace
{
const juce::File artefacts{ PRISMARA_BROWSER_ARTEFACTS };

/** A picture with a colour of its own almost everywhere: hue across, brightness down, and a few
    shapes with sharp edges for the editor's fit to find. */
juce::Image ColourfulPicture()
{
    juce::Image picture (juce::Image::RGB, 640, 480, true);

    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            picture.setPixelAt (
                x, y, juce::Colour::fromHSV ((float)x / 640.0f, 0.8f, 0.35f + 0.6f * (float)y / 480.0f, 1.0f));

    juce::Graphics g (picture);
    g.setColour (juce::Colours::white);
    g.fillEllipse (120.0f, 90.0f, 180.0f, 180.0f);
    g.setColour (juce::Colours::black);
    g.fillRect (380, 250, 160, 120);
    return picture;
}

/** Tri data as the mesh editor writes it once the player has fitted its nodes to the picture
    (the F key). The fit moves every free node, so the Tri does not depend on the editor's random
    first layout. */
juce::String FittedTri (const juce::Image& picture)
{
    ShapeShifter editor (640, 480);
    editor.setBounds (0, 0, 640, 480);
    editor.setImage (picture);
    editor.fitToPicture();
    return editor.getJSON();
}

/** Drawing's hard cases: slivers, triangles over others, a triangle flattened to a line and one
    to a point, sides along the border, the extreme colours. Its last triangle is the only teal. */
const juce::String awkwardTri{ "[1,[0,0,1,0,0.5,0.5,255,255,255],[0.1,0.9,0.9,0.1,0.905,0.11,255,0,0],"
                               "[0.2,0.2,0.8,0.8,0.5,0.5,0,255,0],[0.3,0.7,0.3,0.7,0.3,0.7,0,0,255],"
                               "[0.6,0.3,0.95,0.5,0.7,0.9,250,200,10],[0.02,0.03,0.04,0.98,0.05,0.5,255,0,255],"
                               "[0,1,1,1,0.5,0.6,12,200,180]]" };
const juce::Colour tealColour (12, 200, 180);

/** The viewer's own picture of the Tri data, as the guess screen's viewer paints it at 320 x 240. */
struct ViewerPicture
{
    juce::Image image;
    std::vector<ColouredTriangle> triangles;
};

ViewerPicture PaintedByTheViewer (const juce::String& triData)
{
    GuesserComponent viewer;
    viewer.setSize (320, 240);
    EXPECT_EQ (viewer.loadFromString (triData), "");
    juce::Image image (juce::Image::RGB, 320, 240, true);
    juce::Graphics g (image);
    viewer.paintEntireComponent (g, true);
    return { image, viewer.getLoadedTriangles() };
}

void SavePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

/** A game server of its own, on a database in a folder of its own, with one player who uploads
    Tris. */
class Server
{
public:
    Server()
        : process (std::make_unique<prismara::test::ServerProcess> (
              std::vector<std::string>{ "--data", folder.getFullPathName().toStdString() })),
          client ("127.0.0.1", process->port())
    {
        client.set_read_timeout (20, 0);
        EXPECT_EQ (post ("CreateUser.php", "username=painter&password=secret99"), "succes");
    }

    ~Server()
    {
        process.reset();
        folder.deleteRecursively();
    }

    /** The id of the uploaded Tri. Each Tri answers a subject of its own, since a player scores
        only once for a subject, and carries an upload id of its own, so that none is taken for a
        repeat of the one before. */
    int upload (const juce::String& triData)
    {
        const auto [subjectId, word] = newSubject();
        const auto reply = post ("UploadTri.php", "username=painter&answer=" + subjectId + "&data=" +
                                                      juce::URL::addEscapeChars (triData, true).toStdString() +
                                                      "&uploadid=" + std::to_string (wordsOfTris.size()));
        EXPECT_EQ (reply.rfind ("succes\n", 0), 0u) << reply;
        const auto triId = juce::String (reply).fromFirstOccurrenceOf ("\n", false, false).getIntValue();
        wordsOfTris[triId] = word;
        return triId;
    }

    juce::String address (const juce::String& path) const
    {
        return "http://127.0.0.1:" + juce::String (process->port()) + "/" + path;
    }

    /** A new player who solves the Tris in 5 seconds each. */
    void solve (const juce::String& player, const std::vector<int>& triIds)
    {
        const auto name = juce::URL::addEscapeChars (player, true).toStdString();
        EXPECT_EQ (post ("CreateUser.php", "username=" + name + "&password=secret99"), "succes");
        for (const auto triId : triIds)
            EXPECT_EQ (post ("TakeAGuess.php",
                             "username=" + name +
                                 "&answer=" + juce::URL::addEscapeChars (wordsOfTris.at (triId), true).toStdString() +
                                 "&tri=" + std::to_string (triId) + "&timespent=5&hints=0&tries=0"),
                       "succes\n1");
    }

private:
    std::string post (const std::string& script, const std::string& body)
    {
        const auto result = client.Post (("/" + script).c_str(), body, "application/x-www-form-urlencoded");
        return result ? result->body : "no reply";
    }

    /** A subject (its id and word) that no Tri of this server answers yet. */
    std::pair<std::string, std::string> newSubject()
    {
        for (;;)
        {
            const auto subject = juce::String (post ("GetSubject.php", ""));
            const auto id = subject.fromFirstOccurrenceOf (",", false, false).upToFirstOccurrenceOf (",", false, false);
            const auto word = subject.fromLastOccurrenceOf (",", false, false).toStdString();
            const auto used = std::any_of (wordsOfTris.begin(), wordsOfTris.end(),
                                           [&word] (const auto& tri) { return tri.second == word; });
            if (! used)
                return { id.toStdString(), word };
        }
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("prismara-browser-test", "", false);
    std::unique_ptr<prismara::test::ServerProcess> process;
    httplib::Client client;
    std::map<int, std::string> wordsOfTris;
};

struct TriCase
{
    const char* name;
    std::function<juce::String()> make;
};

class BrowserRendering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto program = HeadlessChromium::find();

        if (! program.existsAsFile())
            GTEST_SKIP() << "chromium is not installed (Debian package chromium): the browser's drawing of the gallery "
                            "is not compared with the viewer's";

        chromium = std::make_unique<HeadlessChromium> (program);
        artefacts.createDirectory();
    }

    std::unique_ptr<HeadlessChromium> chromium;
};

TEST_F (BrowserRendering, ChromiumDrawsATrisSvgFileAsTheViewerDoes)
{
    const TriCase cases[] = {
        { "fitted-to-colours", [] { return FittedTri (ColourfulPicture()); } },
        { "fitted-to-lettering",
          [] {
              return FittedTri (
                  juce::ImageFileFormat::loadFrom (BinaryData::welldone_jpg, BinaryData::welldone_jpgSize));
          } },
        { "awkward", [] { return awkwardTri; } },
    };
    Server server;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto triData = c.make();
        artefacts.getChildFile (juce::String (c.name) + ".json").replaceWithText (triData);
        const auto id = server.upload (triData);
        const auto viewer = PaintedByTheViewer (triData);
        const auto browser = chromium->screenshot (server.address ("tri/" + juce::String (id) + ".svg"), 320, 240,
                                                   artefacts.getChildFile (juce::String (c.name) + "-browser.png"));
        ASSERT_TRUE (browser.isValid()) << chromium->getOutput();
        ASSERT_EQ (browser.getBounds(), viewer.image.getBounds());
        SavePng (viewer.image, artefacts.getChildFile (juce::String (c.name) + "-viewer.png"));
        SavePng (PictureComparison::difference (viewer.image, browser),
                 artefacts.getChildFile (juce::String (c.name) + "-difference.png"));

        const auto agreement = PictureComparison::compare (viewer.image, browser, viewer.triangles);
        std::cout << c.name << ": " << viewer.triangles.size() << " triangles; inner pixels " << agreement.innerPixels
                  << ", of them differing " << agreement.innerPixelsDiffering << " (largest difference "
                  << agreement.largestInnerDifference << "); pixels near edges " << agreement.edgePixels
                  << "; all pixels differing " << agreement.pixelsDiffering << "; PSNR " << agreement.psnr << " dB\n";

        // Away from the edges both draw each triangle's own colour.
        EXPECT_EQ (agreement.innerPixelsDiffering, 0);
        EXPECT_GT (agreement.innerPixels, 320 * 240 / 2);
        EXPECT_GE (agreement.psnr, 35.0);
    }
}

/** The columns in which a colour covers pixels of the picture, from the first to the last. */
juce::Range<int> ColumnsHolding (const juce::Image& picture, juce::Colour colour)
{
    int first = picture.getWidth();
    int last = -1;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixelAt (x, y) == colour)
            {
                first = std::min (first, x);
                last = std::max (last, x);
            }

    return { first, last + 1 };
}

TEST_F (BrowserRendering, TheGalleryFitsAPhoneAndADesktop)
{
    Server server;
    server.upload (FittedTri (ColourfulPicture()));
    server.upload (awkwardTri);

    // The page has 16 px of padding. A phone shows one column as wide as the page; a desktop at
    // least three, each picture at least three quarters of the viewer's width.
    struct Screen
    {
        const char* name;
        int width;
        int height;
        juce::Range<int> pictureWidths;
    };
    const Screen screens[] = { { "phone", 390, 844, { 390 - 2 * 16 - 8, 390 - 2 * 16 + 1 } },
                               { "desktop", 1280, 800, { 240, 1280 / 3 + 1 } } };

    for (const auto& screen : screens)
    {
        SCOPED_TRACE (screen.name);
        const auto shot =
            chromium->screenshot (server.address ("gallery"), screen.width, screen.height,
                                  artefacts.getChildFile (juce::String ("gallery-") + screen.name + ".png"));
        ASSERT_TRUE (shot.isValid()) << chromium->getOutput();

        // The newest Tri comes first, and its bottom triangle spans the picture's width but for the
        // few pixels at its lower corners that it covers only in part.
        const auto teal = ColumnsHolding (shot, tealColour);
        std::cout << screen.name << ": the newest Tri's bottom triangle spans columns " << teal.getStart() << " to "
                  << teal.getEnd() << " of " << screen.width << "\n";
        EXPECT_TRUE (juce::Range<int> (16, 25).contains (teal.getStart())) << teal.getStart();
        EXPECT_TRUE (screen.pictureWidths.contains (teal.getLength())) << teal.getLength();
    }
}

TEST_F (BrowserRendering, TheLeaderboardShowsThePlayersInOrderOfTheirPoints)
{
    Server server;
    const std::vector<int> tris{ server.upload (awkwardTri), server.upload (awkwardTri), server.upload (awkwardTri) };
    // The first to solve a Tri earns most (100 points here), the second and third less (71, 66).
    server.solve ("<i>ann</i>", tris);
    server.solve ("cy", { tris[0], tris[1] });
    server.solve ("bob", { tris[0] });

    const auto document = chromium->renderedDocument (server.address ("leaderboard"));
    const auto section = [&document] (const juce::String& heading)
    {
        return document.fromFirstOccurrenceOf ("<h2>" + heading + "</h2>", false, false)
            .upToFirstOccurrenceOf ("</section>", false, false);
    };
    const juce::String guessers = "<li><bdi class=\"name\">&lt;i&gt;ann&lt;/i&gt;</bdi> <span class=\"points\">300 "
                                  "points</span></li>\n<li><bdi class=\"name\">cy</bdi> <span class=\"points\">142 "
                                  "points</span></li>\n<li><bdi class=\"name\">bob</bdi> <span class=\"points\">66 "
                                  "points</span></li>";
    for (const auto* heading : { "Top guessers this week", "Top guessers of all time" })
        EXPECT_TRUE (section (heading).contains (guessers)) << heading << ":\n" << document;
    // A quarter of the difficulty before each solve: 12 + 5 + 4 for the first Tri, 12 + 5 for the
    // second, 12 for the third.
    EXPECT_TRUE (section ("Top makers of all time").contains ("painter</bdi> <span class=\"points\">50 points"))
        << document;
    EXPECT_FALSE (document.contains ("<i>"));

    // The inline style sheet, the one thing the page's policy lets it use, took effect: the
    // page's dark background and the lighter boxes of the four lists, side by side.
    const auto shot = chromium->screenshot (server.address ("leaderboard"), 1280, 800,
                                            artefacts.getChildFile ("leaderboard-desktop.png"));
    ASSERT_TRUE (shot.isValid()) << chromium->getOutput();
    EXPECT_EQ (shot.getPixelAt (4, 4).getARGB(), juce::Colour (0x1b, 0x1b, 0x1f).getARGB());
    EXPECT_GT (ColumnsHolding (shot, juce::Colour (0x2a, 0x2a, 0x30)).getLength(), 1280 / 2);
}
} // namespace

} // namespace prismara
