#include "Pictures/PictureDecoding.h"
#include "Making/ShapeShifter.h"
#include "PictureChecks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace prismara
{

// The F key fits the mesh to the picture. Its worth is how much closer the Tri that a guessing
// player sees comes to the picture: the PSNR between the editor's canvas and its preview-mode
// rendering, after the fit against the random start that every new editor has. Each benchmark
// times the fit on one real photograph and reports both PSNRs and the gain as counters.

namespace
{
// Written at build time by scripts/fetch-photographs.sh.
const juce::File photographs{ PRISMARA_BENCH_PHOTOGRAPHS };

// Random starts whose median PSNR the fit is measured against.
constexpr int randomStarts = 9;

juce::Image Photograph (const juce::String& name)
{
    juce::MemoryBlock bytes;
    photographs.getChildFile (name).loadFileAsData (bytes);
    return DecodePicture (bytes.getData(), bytes.getSize()).picture;
}

/** What a guessing player sees of the editor's mesh: the opaque triangles on black. */
juce::Image PreviewRendering (ShapeShifter& editor)
{
    editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    juce::Image rendering (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (rendering);
        editor.paintEntireComponent (g, false);
    }
    editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    return rendering;
}

double PreviewPsnr (ShapeShifter& editor)
{
    return Psnr (editor.getCanvas(), PreviewRendering (editor));
}

double MedianRandomStartPsnr (const juce::Image& photo)
{
    std::vector<double> psnrs;

    for (int i = 0; i < randomStarts; ++i)
    {
        ShapeShifter editor (640, 480);
        editor.setBounds (0, 0, 640, 480);
        editor.setImage (photo);
        psnrs.push_back (PreviewPsnr (editor));
    }

    std::nth_element (psnrs.begin(), psnrs.begin() + randomStarts / 2, psnrs.end());
    return psnrs[randomStarts / 2];
}

void FitMeshToPhotograph (benchmark::State& state, const char* file)
{
    const auto photo = Photograph (file);

    if (! photo.isValid())
        return state.SkipWithError ("the photograph could not be read");

    ShapeShifter editor (640, 480);
    editor.setBounds (0, 0, 640, 480);
    editor.setImage (photo);

    // Every iteration searches from the same points again and finds the same places, so from
    // the second one on nothing moves, but the whole search is timed each time.
    for (auto _ : state)
        editor.fitToPicture();

    const auto random = MedianRandomStartPsnr (photo);
    const auto fitted = PreviewPsnr (editor);
    state.counters["randomPsnr"] = random;
    state.counters["fittedPsnr"] = fitted;
    state.counters["gainDb"] = fitted - random;
}
} // namespace

BENCHMARK_CAPTURE (FitMeshToPhotograph, chelsea, "chelsea.png")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FitMeshToPhotograph, coffee, "coffee.png")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FitMeshToPhotograph, astronaut, "astronaut.png")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FitMeshToPhotograph, motorcycle, "motorcycle_left.png")->Unit (benchmark::kMillisecond);

} // namespace prismara
