#include "Pictures/PictureDecoding.h"
#include "Making/ShapeShifter.h"
#include "PictureChecks.h"

#include <benchmark/benchmark.h>

namespace prismara
{

// A downloaded picture is decoded and fitted onto the 640 x 480 editor once. Both ways of doing
// it run side by side on the same photos: JUCE's own reader, which decodes the whole picture,
// and DecodePicture, which lets the JPEG decoder reduce it towards the editor's size. Each
// reports how closely the fitted canvas matches ImageMagick's "-resize 640x480" of the picture.

namespace
{
// Written at build time by make-bench-pictures.sh.
const juce::File benchPictures{ PRISMARA_BENCH_PICTURES };

using Decoder = juce::Image (*) (const std::string&);

/** Decodes and fits the picture in every iteration; reports the fitted canvas's PSNR, and fails
    when it is under the least required. */
void DecodeAndFit (benchmark::State& state, Decoder decode, const char* file, double leastPsnr)
{
    const auto bytes = FileBytes (benchPictures.getChildFile (file));
    const auto reference =
        juce::ImageFileFormat::loadFrom (benchPictures.getChildFile (juce::String (file) + ".640x480.png"));
    ShapeShifter editor (640, 480);
    editor.setBounds (0, 0, 640, 480);

    for (auto _ : state)
        editor.setImage (decode (bytes));

    if (editor.getCanvas().getBounds() != reference.getBounds())
    {
        state.SkipWithError ("the fitted canvas and the reference differ in size");
        return;
    }

    const auto psnr = Psnr (editor.getCanvas(), reference);
    state.counters["psnr_db"] = psnr;

    if (psnr < leastPsnr)
        state.SkipWithError ("the fitted canvas is too far from ImageMagick's resize");
}

void JuceLoadFromAndFit (benchmark::State& state, const char* file)
{
    DecodeAndFit (
        state, [] (const std::string& bytes) { return juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size()); },
        file, 0.0);
}

void DecodePictureAndFit (benchmark::State& state, const char* file)
{
    DecodeAndFit (
        state, [] (const std::string& bytes) { return DecodePicture (bytes.data(), bytes.size(), 640, 480).picture; },
        file, 40.0);
}
} // namespace

BENCHMARK_CAPTURE (JuceLoadFromAndFit, Jpeg4000x3000, "photo-4000x3000.jpg")
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (10)
    ->ReportAggregatesOnly (true);
BENCHMARK_CAPTURE (DecodePictureAndFit, Jpeg4000x3000, "photo-4000x3000.jpg")
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (10)
    ->ReportAggregatesOnly (true);
BENCHMARK_CAPTURE (JuceLoadFromAndFit, Png2000x1500, "photo-2000x1500.png")
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (10)
    ->ReportAggregatesOnly (true);
BENCHMARK_CAPTURE (DecodePictureAndFit, Png2000x1500, "photo-2000x1500.png")
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (10)
    ->ReportAggregatesOnly (true);

} // namespace prismara
