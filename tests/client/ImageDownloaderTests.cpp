/*
 * Runs ImageDownloader against a ScriptedServer and checks what each download reports, in which
 * order and on which thread. Results arrive through the message loop, so a test starts its
 * downloads and then pumps the loop until the reports are in. Most tests pump a little longer
 * afterwards, to catch a report that should not come. The later tests check the queue: downloads
 * run one after another, and destroying or cancelling must drop those still waiting.
 */
#include <gtest/gtest.h>

#include "Communication/ImageDownloader.h"
#include "Making/ShapeShifter.h"
#include "Pictures/PictureDecoding.h"
#include "MessageLoop.h"
#include "PictureChecks.h"
#include "ScriptedServer.h"
#include "Tri/TriCanvas.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace prismara
{

namespace
{
// The size below which the downloader reduces no picture, as in the game.
const juce::Point<int> smallestUsefulSize{ TriCanvas::width, TriCanvas::height };

/** The job the editor of the game gives its downloader; it holds nothing of the editor. */
PictureJob CanvasJob()
{
    // The ShapeShifter is a temporary that is gone after this statement, so the job must work
    // without it.
    return ShapeShifter (smallestUsefulSize.x, smallestUsefulSize.y).canvasPreparation();
}

// Written at build time by make-test-pictures.sh.
const juce::File testPictures{ PRISMARA_TEST_PICTURES };

std::string PictureBytes (const juce::String& name)
{
    return FileBytes (testPictures.getChildFile (name));
}

/** A photo larger than the editor's canvas, as JUCE writes it. */
std::string LargeJpeg()
{
    juce::Image picture (juce::Image::RGB, 2560, 1920, true);
    juce::Graphics g (picture);
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::navy, 2560, 1920, false));
    g.fillAll();

    juce::MemoryOutputStream bytes;
    juce::JPEGImageFormat().writeImageToStream (picture, bytes);
    // The length is passed along because JPEG data contains zero bytes, at which a plain C string
    // would end.
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getDataSize());
}

/** A result in words: "picture", "not a picture" or "no connection: " and what the player reads; a result that
    contradicts itself is named so. */
juce::String Describe (const PictureResult& result)
{
    const auto failed = result.failure != PictureResult::Failure::none;

    // Equal values are the contradiction: both true is a failure that carries a picture, both
    // false a success without one.
    if (failed == result.picture.isValid())
        return failed ? "failure with a picture" : "success without a picture";

    // No default label, so that a compiler can warn when a new kind of failure has no words here.
    switch (result.failure)
    {
    case PictureResult::Failure::none:
        return "picture";
    case PictureResult::Failure::notAPicture:
        return "not a picture";
    case PictureResult::Failure::notFound:
        return "not found";
    case PictureResult::Failure::refused:
        return "refused, status " + juce::String (result.statusCode);
    case PictureResult::Failure::tooLarge:
        return "too large";
    case PictureResult::Failure::notWebAddress:
        return "not a web address";
    case PictureResult::Failure::notAFile:
        return "not a file";
    case PictureResult::Failure::noConnection:
        return "no connection: " + result.connectionFailure.text();
    }

    return "unknown failure";
}

/** Everything that downloads reported, in the order it arrived, and where. */
struct Reports
{
    // Holds valid pictures only, so its indexes differ from those of order once a download has
    // failed.
    std::vector<juce::Image> pictures;
    juce::StringArray order; // each result described
    // Once false it stays false, so one report on a wrong thread is enough to fail a test.
    bool allOnMessageThread = true;

    ImageDownloader::ResultHandler onResult()
    {
        // The handler keeps a pointer to this object, which must therefore stay in place for as
        // long as a report can still arrive.
        return [this] (PictureResult result)
        {
            allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            order.add (Describe (result));

            if (result.picture.isValid())
                pictures.push_back (result.picture);
        };
    }
};

class ImageDownloaderTest : public ::testing::Test
{
protected:
    // Scripts the replies that the tests share. The body can use url and largeJpeg because the
    // members below are complete by then.
    ImageDownloaderTest()
    {
        // The same name serves as the file among the test pictures and as the address on the
        // server.
        for (const auto* name : { "jpeg-baseline.jpg", "png-alpha.png", "gif-opaque.gif", "webp-lossy.webp" })
            server.answer (name, { 200, "image/*", PictureBytes (name), "" });

        server.answer ("large.jpg", { 200, "image/jpeg", largeJpeg, "" });
        server.answer ("page.html", { 200, "text/html", "<html><body>A cat</body></html>", "" });
        server.answer ("missing.png", { 404, "text/html", "<h1>Not Found</h1>", "" });
        // With a body given, the picture arrives slowly but completely; the next line gives none,
        // and that reply never ends.
        server.trickle ("slow.png", PictureBytes ("png-rgb.png"), "image/png");
        server.trickle ("endless.jpg");
        server.redirect ("moved.gif", url ("gif-opaque.gif").toString (false).toStdString());
        server.redirect ("file.jpg", "file:///etc/passwd");
    }

    juce::URL url (const juce::String& script) const { return server.baseURL().getChildURL (script); }

    /** What the downloader should hand over for a picture that the server has as this file. */
    static juce::Image Expected (const std::string& bytes)
    {
        // Decodes the file directly with the same smallest size as the downloader, so the tests
        // compare pixels and need no stored reference pictures.
        return DecodePicture (bytes.data(), bytes.size(), smallestUsefulSize.x, smallestUsefulSize.y).picture;
    }

    const std::string largeJpeg = LargeJpeg();
    ScriptedServer server;
};
} // namespace

// Every case has a downloader of its own and all run at once, so the one that waits for the
// deadline sets the length of the test.
TEST_F (ImageDownloaderTest, EachKindOfAnswerGivesExactlyItsResult)
{
    // One byte more than the downloader accepts. The content is no picture, but the size must be
    // reported and not the decoding.
    server.answer ("huge.png",
                   { 200, "image/png", std::string ((size_t)ImageDownloader::maxPictureBytes + 1, 'x'), "" });

    struct Case
    {
        const char* what;
        juce::URL address;
        std::string pictureBytes; // empty when no picture is expected
        juce::String result;
    };

    // The large JPEG must stay the fifth entry, since its reduced size is checked by index further
    // down.
    const Case cases[] = {
        { "a JPEG", url ("jpeg-baseline.jpg"), PictureBytes ("jpeg-baseline.jpg"), "picture" },
        { "a PNG", url ("png-alpha.png"), PictureBytes ("png-alpha.png"), "picture" },
        { "a GIF", url ("gif-opaque.gif"), PictureBytes ("gif-opaque.gif"), "picture" },
        { "a WebP", url ("webp-lossy.webp"), PictureBytes ("webp-lossy.webp"), "picture" },
        { "a JPEG larger than the canvas", url ("large.jpg"), largeJpeg, "picture" },
        { "a picture that trickles in", url ("slow.png"), PictureBytes ("png-rgb.png"), "picture" },
        { "a redirect to a picture", url ("moved.gif"), PictureBytes ("gif-opaque.gif"), "picture" },
        { "an HTML page", url ("page.html"), {}, "not a picture" },
        { "a 404 page", url ("missing.png"), {}, "not found" },
        { "a body over the cap", url ("huge.png"), {}, "too large" },
        { "a redirect to a file", url ("file.jpg"), {}, "not a web address" },
        { "a file address", juce::URL ("file:///etc/passwd"), {}, "not a web address" },
        { "a host that does not exist",
          juce::URL ("http://prismara-no-such-host.invalid/cat.jpg"),
          {},
          "no connection: Failed to connect, status code = 0: the name prismara-no-such-host.invalid was not "
          "found. Check the connection and try again." },
        { "a reply that never ends",
          url ("endless.jpg"),
          {},
          // The 200 before the stall is no status of a picture that arrived.
          "no connection: Failed to connect, status code = 0: no answer came in 60 s. Check the connection and try "
          "again." },
    };

    constexpr auto count = std::size (cases);
    std::vector<std::unique_ptr<ImageDownloader>> downloaders;
    // Sized before the first download and never grown, because each handler points at its own
    // element.
    std::vector<Reports> reports (count);

    for (size_t i = 0; i < count; ++i)
    {
        downloaders.push_back (std::make_unique<ImageDownloader> (CanvasJob()));
        downloaders.back()->startDownload (cases[i].address, reports[i].onResult());
    }

    // Waits until each download has reported at least once. The reply that never ends takes the
    // full deadline, and 15 s are added for the report to come through.
    ASSERT_TRUE (PumpUntil (
        [&]
        { return std::all_of (reports.begin(), reports.end(), [] (const Reports& r) { return ! r.order.isEmpty(); }); },
        ImageDownloader::downloadDeadlineMs + 15000));
    // Time for a surplus second report to arrive, which the comparison of order below would then
    // reveal.
    PumpFor (200);

    for (size_t i = 0; i < count; ++i)
    {
        const auto& c = cases[i];
        const auto& r = reports[i];
        const auto expectPicture = ! c.pictureBytes.empty();

        // Compares the whole list, so a missing report, a second one or a wrong text each fail.
        EXPECT_EQ (r.order, juce::StringArray (c.result)) << c.what;
        EXPECT_TRUE (r.allOnMessageThread) << c.what;

        // Keeps the index valid when no picture came; that case has already failed in the
        // comparison of order.
        if (expectPicture && r.pictures.size() == 1)
        {
            EXPECT_TRUE (SamePixels (r.pictures[0], Expected (c.pictureBytes))) << c.what;
        }
    }

    // Reduced in the decoder, but no smaller than the canvas.
    ASSERT_EQ (reports[4].pictures.size(), 1u);
    EXPECT_EQ (reports[4].pictures[0].getBounds(), juce::Rectangle<int> (smallestUsefulSize.x, smallestUsefulSize.y));

    // A picture, a large picture and a page stand for the rest: each must be asked for once, by
    // GET and without a retry.
    for (const auto* script : { "jpeg-baseline.jpg", "large.jpg", "page.html" })
    {
        const auto requests = server.requestsFor (script);
        ASSERT_EQ (requests.size(), 1u) << script;
        EXPECT_EQ (requests[0].method, "GET");
        EXPECT_EQ (requests[0].header ("User-Agent"), "Prismara/1.0.0");
        EXPECT_TRUE (juce::String (requests[0].header ("Accept")).startsWith ("image/"))
            << requests[0].header ("Accept");
    }
}

TEST_F (ImageDownloaderTest, BackToBackDownloadsReportInOrder)
{
    ImageDownloader downloader (CanvasJob());
    Reports reports;

    // The first arrives slowly: had the second overtaken it, its picture would come first.
    downloader.startDownload (url ("slow.png"), reports.onResult());
    downloader.startDownload (url ("page.html"), reports.onResult());
    // Comes after a download that fails, so it also shows that a failure does not hold up the
    // queue.
    downloader.startDownload (url ("jpeg-baseline.jpg"), reports.onResult());

    ASSERT_TRUE (PumpUntil ([&] { return reports.order.size() == 3; }));
    PumpFor (200);

    // The pictures alone would not show where the failed download came; order has all three
    // results.
    EXPECT_EQ (reports.order, juce::StringArray ("picture", "not a picture", "picture"));
    ASSERT_EQ (reports.pictures.size(), 2u);
    EXPECT_TRUE (SamePixels (reports.pictures[0], Expected (PictureBytes ("png-rgb.png"))));
    EXPECT_TRUE (SamePixels (reports.pictures[1], Expected (PictureBytes ("jpeg-baseline.jpg"))));
    EXPECT_TRUE (reports.allOnMessageThread);
}

TEST_F (ImageDownloaderTest, DestructionDropsQueuedDownloadsWithoutCallingThem)
{
    Reports underWay, queued;

    {
        // The inner block sets the moment of destruction, while the Reports outside live on to
        // receive what still arrives.
        ImageDownloader downloader (CanvasJob());
        downloader.startDownload (url ("slow.png"), underWay.onResult());

        for (int i = 0; i < 3; ++i)
            downloader.startDownload (url ("jpeg-baseline.jpg"), queued.onResult());

        // Once the server has the first request, that download is under way and the other three
        // are still queued behind it.
        ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("slow.png").size() == 1; }));
    }

    // The result of the slow download comes through the message loop, so it can still be delivered
    // after the downloader is gone.
    PumpFor (300);
    EXPECT_EQ (underWay.order, juce::StringArray ("picture")); // the download under way completes
    EXPECT_TRUE (queued.order.isEmpty());
    // The queued downloads were dropped before they made a request, not just kept from reporting.
    EXPECT_TRUE (server.requestsFor ("jpeg-baseline.jpg").empty());
}

TEST_F (ImageDownloaderTest, DestructionDuringANeverEndingDownloadReturnsWithinTheStopTimeAndReportsNothing)
{
    Reports reports;
    // Taken before the downloader exists, so the 250 ms of slack below must also cover starting it
    // and waiting for the request.
    const auto start = juce::Time::getMillisecondCounter();

    {
        ImageDownloader downloader (CanvasJob());
        downloader.startDownload (url ("endless.jpg"), reports.onResult());
        // Makes sure that the destructor meets a running transfer and not one that has yet to
        // begin.
        ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("endless.jpg").size() == 1; }));
    }

    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    EXPECT_LT (elapsed, (juce::uint32)TransferQueueLimits::stopTimeoutMs + 250);

    PumpFor (300);
    // A download cut off by the destructor must not report a failure either, even once the loop
    // runs again.
    EXPECT_TRUE (reports.order.isEmpty());
}

TEST_F (ImageDownloaderTest, CancellingEndsAStalledDownloadSoTheNextNeverWaitsBehindIt)
{
    ImageDownloader downloader{ CanvasJob() };
    Reports stalled, dropped, next;
    downloader.startDownload (url ("endless.jpg"), stalled.onResult());
    downloader.startDownload (url ("png-alpha.png"), dropped.onResult());
    // The endless download is now running and the PNG waits behind it, so cancelAll meets one of
    // each kind.
    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("endless.jpg").size() == 1; }));

    // Ends the running download and empties the queue, yet the downloader stays usable: the next
    // download starts on the same object.
    downloader.cancelAll();
    downloader.startDownload (url ("jpeg-baseline.jpg"), next.onResult());

    // Well inside the download deadline, which the stalled one would otherwise have taken.
    ASSERT_TRUE (PumpUntil ([&] { return ! next.order.isEmpty(); }, ImageDownloader::downloadDeadlineMs / 4));
    PumpFor (300);
    EXPECT_EQ (next.order, juce::StringArray ("picture"));
    // A cancelled download is silent: neither the one that was running nor the one that waited
    // calls its handler.
    EXPECT_TRUE (stalled.order.isEmpty());
    EXPECT_TRUE (dropped.order.isEmpty());
    EXPECT_TRUE (server.requestsFor ("png-alpha.png").empty());
}

} // namespace prismara
