#include "Communication/ImageDownloader.h"
#include "PhotoLikePicture.h"
#include "ScriptedServer.h"
#include "Tri/TriCanvas.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

// One download of a large photograph from a loopback server, until the picture has reached the
// message thread: its time, and the largest peak memory of the process above
// the client at rest over three downloads. The server reads the file from disk piece by piece, so it adds little.
// Run each case in a process of its own for the cleanest peak.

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

void PeakMemoryOfOneDownload (benchmark::State& state, int width, int height, juce::ImageFileFormat& format,
                              const char* suffix)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile file (suffix);

    {
        juce::FileOutputStream out (file.getFile());
        format.writeImageToStream (PhotoLikePicture (width, height), out);
    }

    ScriptedServer server;
    server.serveFile ("photo", file.getFile(), "image/*");
    ImageDownloader downloader ({ TriCanvas::width, TriCanvas::height });
    double peakAboveIdle = 0.0;
    juce::Rectangle<int> pictureSize;

    for (auto _ : state)
    {
        // Memory that earlier work freed goes back to the system first, so that it is neither
        // counted as the client at rest nor reused unseen.
        malloc_trim (0);
        const auto idle = ProcessStatus ("VmRSS:");
        std::ofstream ("/proc/self/clear_refs") << "5"; // the peak starts again from here

        std::optional<PictureResult> result;
        downloader.startDownload (server.baseURL().getChildURL ("photo"),
                                  [&result] (PictureResult arrived) { result = std::move (arrived); });

        while (! result.has_value())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        peakAboveIdle = std::max (peakAboveIdle, ProcessStatus ("VmHWM:") - idle);
        pictureSize = result->picture.getBounds();

        if (result->failure != PictureResult::Failure::none)
        {
            state.SkipWithError ("the photograph did not arrive as a picture");
            return;
        }
    }

    state.counters["file_MiB"] = (double)file.getFile().getSize() / (1 << 20);
    state.counters["peak_above_idle_MiB"] = peakAboveIdle / (1 << 20);
    state.counters["picture_width"] = pictureSize.getWidth();
}

void PeakMemoryOfA4000By3000Jpeg (benchmark::State& state)
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    PeakMemoryOfOneDownload (state, 4000, 3000, jpeg, ".jpg");
}

void PeakMemoryOfA2000By1500Png (benchmark::State& state)
{
    juce::PNGImageFormat png;
    PeakMemoryOfOneDownload (state, 2000, 1500, png, ".png");
}
} // namespace

BENCHMARK (PeakMemoryOfA4000By3000Jpeg)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (PeakMemoryOfA2000By1500Png)->Unit (benchmark::kMillisecond)->Iterations (3);
