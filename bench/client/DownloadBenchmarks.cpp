#include "Communication/ImageDownloader.h"
#include "Making/ShapeShifter.h"
#include "PhotoLikePicture.h"
#include "PictureFiles.h"
#include "ScriptedServer.h"
#include "Tri/TriCanvas.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

namespace prismara
{

// One download of a large picture from a loopback server, until the editor shows the picture
// that the downloader's worker fitted onto its canvas, as on the Tri screen: its time; the
// largest peak memory of the process above the client at rest over three downloads, from the
// kernel's own record of the resident set (VmHWM, reset before each download), so every
// allocation counts, libraries' included; the longest time the message thread was kept from its
// messages meanwhile, which on a loaded machine also counts the waits for a core while the worker
// decodes; and the longest that the downloader's report itself (the editor taking the fitted
// canvas) held the message thread. The server reads the file from disk piece by piece, so it adds
// little. Run each case in a process of its own for the cleanest peak.

namespace
{
/** A line of /proc/self/status such as "VmHWM:", in bytes. */
double ProcessStatus (const std::string& key)
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind (key, 0) == 0)
            return std::stod (line.substr (key.size())) * 1024.0;

    return 0.0;
}

/** The longest gap between two calls of a timer that asks for a call every millisecond: how long
    the message thread was busy with something else at a stretch, while this exists. A timer
    rather than a message that posts itself again, as JUCE's message loop on Linux delivers
    messages until none is left, and so would never return to the caller. */
class MessageThreadStalls : private juce::Timer
{
public:
    MessageThreadStalls() { startTimer (1); }
    ~MessageThreadStalls() override { stopTimer(); }

    double longestMs() const { return longest; }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longest = std::max (longest, now - last);
        last = now;
    }

    double last = juce::Time::getMillisecondCounterHiRes();
    double longest = 0.0;
};

struct PictureCase
{
    int width, height;
    PictureFileFormat format;
    float grainStrength;
};

void PeakMemoryAndStallOfOneDownload (benchmark::State& state, PictureCase picture)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile file;
    WritePictureFile (PhotoLikePicture (picture.width, picture.height, picture.grainStrength), picture.format,
                      file.getFile());

    ScriptedServer server;
    server.serveFile ("photo", file.getFile(), "image/*");
    ImageDownloader downloader ({ TriCanvas::width, TriCanvas::height });
    ShapeShifter editor (TriCanvas::width, TriCanvas::height);
    editor.setBounds (0, 0, TriCanvas::width, TriCanvas::height);
    double peakAboveIdle = 0.0, keptAboveIdle = 0.0, longestStallMs = 0.0, longestReportMs = 0.0;
    juce::Rectangle<int> received;

    for (auto _ : state)
    {
        // Memory that earlier work freed goes back to the system first, so that it is neither
        // counted as the client at rest nor reused unseen.
        malloc_trim (0);
        const auto idle = ProcessStatus ("VmRSS:");
        std::ofstream ("/proc/self/clear_refs") << "5"; // the peak starts again from here

        std::optional<PictureResult> result;
        {
            const MessageThreadStalls stalls;
            downloader.startDownload (server.baseURL().getChildURL ("photo"),
                                      [&] (PictureResult arrived)
                                      {
                                          const auto start = juce::Time::getMillisecondCounterHiRes();
                                          received = arrived.picture.getBounds();
                                          editor.setFittedImage (arrived.fitted);
                                          result = std::move (arrived);
                                          longestReportMs = std::max (longestReportMs,
                                                                      juce::Time::getMillisecondCounterHiRes() - start);
                                      });

            while (! result.has_value())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            longestStallMs = std::max (longestStallMs, stalls.longestMs());
        }

        peakAboveIdle = std::max (peakAboveIdle, ProcessStatus ("VmHWM:") - idle);
        // What the decode still holds once the editor shows the picture: its buffers must be gone.
        keptAboveIdle = std::max (keptAboveIdle, ProcessStatus ("VmRSS:") - idle);

        if (result->failure != PictureResult::Failure::none)
        {
            const auto why = "the picture did not arrive: failure " + std::to_string ((int)result->failure) +
                             ", file of " + std::to_string (file.getFile().getSize()) + " bytes";
            state.SkipWithError (why.c_str());
            return;
        }
    }

    state.counters["file_MiB"] = (double)file.getFile().getSize() / (1 << 20);
    state.counters["peak_above_idle_MiB"] = peakAboveIdle / (1 << 20);
    state.counters["kept_above_idle_MiB"] = keptAboveIdle / (1 << 20);
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["longest_report_ms"] = longestReportMs;
    state.counters["received_width"] = received.getWidth();
    state.counters["received_height"] = received.getHeight();
}

// Phone photos, and pictures at the size limit: 64 megapixels, or the longest side. These have
// less grain, and the PNGs none, so that their files stay within the downloader's 56 MiB.
constexpr float photoGrain = 0.1f, fineGrain = 0.01f, noGrain = 0.0f;
} // namespace

#define PICTURE_DOWNLOAD_BENCHMARK(name, ...)                                                                          \
    BENCHMARK_CAPTURE (PeakMemoryAndStallOfOneDownload, name, PictureCase{ __VA_ARGS__ })                              \
        ->Unit (benchmark::kMillisecond)                                                                               \
        ->Iterations (3)

PICTURE_DOWNLOAD_BENCHMARK (Jpeg4000x3000, 4000, 3000, PictureFileFormat::jpeg, photoGrain);
PICTURE_DOWNLOAD_BENCHMARK (Png2000x1500, 2000, 1500, PictureFileFormat::png, photoGrain);
PICTURE_DOWNLOAD_BENCHMARK (Jpeg8000x8000, 8000, 8000, PictureFileFormat::jpeg, fineGrain);
// Progressive JPEGs, whose decoder keeps every coefficient (2 bytes each) for the time of the
// decode: a phone photo, a desktop wallpaper of 17.9 megapixels with 4:2:2 colours, and the most
// pixels with every colour whole (384 MiB of coefficients).
PICTURE_DOWNLOAD_BENCHMARK (ProgressiveJpeg4320x3232, 4320, 3232, PictureFileFormat::progressiveJpeg, photoGrain);
PICTURE_DOWNLOAD_BENCHMARK (ProgressiveJpeg422At5640x3172, 5640, 3172, PictureFileFormat::progressiveJpeg422,
                            photoGrain);
PICTURE_DOWNLOAD_BENCHMARK (ProgressiveJpeg444At8000x8000, 8000, 8000, PictureFileFormat::progressiveJpeg444,
                            fineGrain);
PICTURE_DOWNLOAD_BENCHMARK (Png8000x8000, 8000, 8000, PictureFileFormat::png, noGrain);
PICTURE_DOWNLOAD_BENCHMARK (Png65535x976, 65535, 976, PictureFileFormat::png, noGrain);
// A file of nearly the downloader's largest size, whose bytes are held while it is decoded.
PICTURE_DOWNLOAD_BENCHMARK (GrainyPng8000x6000, 8000, 6000, PictureFileFormat::png, fineGrain);
// JPEG states sides of up to 65535 pixels, but libjpeg writes and reads no more than 65500.
PICTURE_DOWNLOAD_BENCHMARK (Jpeg65500x977, 65500, 977, PictureFileFormat::jpeg, fineGrain);
PICTURE_DOWNLOAD_BENCHMARK (Gif8000x8000, 8000, 8000, PictureFileFormat::gif, fineGrain);
PICTURE_DOWNLOAD_BENCHMARK (Gif65535x976, 65535, 976, PictureFileFormat::gif, fineGrain);
PICTURE_DOWNLOAD_BENCHMARK (Webp8000x8000, 8000, 8000, PictureFileFormat::webp, fineGrain);
PICTURE_DOWNLOAD_BENCHMARK (Webp16383x3906, 16383, 3906, PictureFileFormat::webp, fineGrain);
// The largest lossless and transparent WebPs accepted.
PICTURE_DOWNLOAD_BENCHMARK (LosslessWebp2896x2896, 2896, 2896, PictureFileFormat::losslessWebp, fineGrain);
PICTURE_DOWNLOAD_BENCHMARK (TransparentWebp4096x4096, 4096, 4096, PictureFileFormat::transparentWebp, fineGrain);

} // namespace prismara
