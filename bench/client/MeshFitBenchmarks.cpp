#include "FitCeiling.h"
#include "Making/ShapeShifter.h"
#include "PictureComparison.h"
#include "Pictures/PictureDecoding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace prismara
{

// The F key fits the mesh to the picture. Its worth is how much closer the Tri that a guessing
// player sees comes to the picture: the PSNR between the editor's canvas and its preview-mode
// rendering, after the fit against the random start that every new editor has, and against
// what a long search finds (FitCeiling.h), which tells how much better a fit could do. Each
// benchmark times the fit on one real photograph and reports the three PSNRs, the fit's gain
// over the random start and its gap to the long search as counters: a row of the table per
// photograph. The long search takes PRISMARA_SEARCH_SECONDS (10 unless set) of processor time per
// photograph, once per run.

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

NodeCentres CentresOf (const ShapeShifter& editor)
{
    NodeCentres centres;

    for (size_t i = 0; i < centres.size(); ++i)
        centres[i] = editor.getChildComponent ((int)i)->getBounds().getCentre();

    return centres;
}

void PlaceNodes (ShapeShifter& editor, const NodeCentres& centres)
{
    for (size_t i = 0; i < centres.size(); ++i)
        editor.getChildComponent ((int)i)->setCentrePosition (centres[i]);
}

double SearchSeconds()
{
    const auto* seconds = std::getenv ("PRISMARA_SEARCH_SECONDS");
    return seconds != nullptr ? std::atof (seconds) : 10.0;
}

/** The PSNR of the best Tri that a long search finds from the editor's mesh, worked out once per
    photograph: the benchmark library calls a benchmark several times. */
double LongSearchPsnr (const char* file, ShapeShifter& editor)
{
    static std::map<std::string, double> found;

    if (const auto known = found.find (file); known != found.end())
        return known->second;

    const auto before = CentresOf (editor);
    PlaceNodes (editor, AnnealedNodeCentres (before, ShapeShifter::fixedCorners, editor.getCanvas(),
                                             editor.getBlurredCanvas(), editor.getNodeRoom(), SearchSeconds()));
    const auto psnr = PreviewPsnr (editor);
    PlaceNodes (editor, before);
    return found[file] = psnr;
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
    const auto searched = LongSearchPsnr (file, editor);
    state.counters["randomPsnr"] = random;
    state.counters["fittedPsnr"] = fitted;
    state.counters["searchedPsnr"] = searched;
    state.counters["gainDb"] = fitted - random;
    state.counters["gapDb"] = searched - fitted;
}
} // namespace

BENCHMARK_CAPTURE (FitMeshToPhotograph, chelsea, "chelsea.png")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FitMeshToPhotograph, coffee, "coffee.png")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FitMeshToPhotograph, astronaut, "astronaut.png")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FitMeshToPhotograph, motorcycle, "motorcycle_left.png")->Unit (benchmark::kMillisecond);
// Desktop backgrounds of Debian's MATE desktop.
BENCHMARK_CAPTURE (FitMeshToPhotograph, dune, "Dune.png")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FitMeshToPhotograph, ladybird, "LadyBird.png")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FitMeshToPhotograph, storm, "Storm.png")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FitMeshToPhotograph, flower, "YellowFlower.png")->Unit (benchmark::kMillisecond);

} // namespace prismara
