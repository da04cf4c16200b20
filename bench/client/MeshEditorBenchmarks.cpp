#include "Guessing/GuesserComponent.h"
#include "Making/ShapeShifter.h"
#include "PhotoLikePicture.h"

#include <benchmark/benchmark.h>

namespace prismara
{

// The editor repaints on every drag step of a node and the viewer whenever it is shown; the
// editor fits each downloaded picture once. Each benchmark renders into an image with JUCE's
// software renderer, as the window does on Linux.

namespace
{
struct Editor
{
    explicit Editor (bool preview)
    {
        editor.setBounds (0, 0, 640, 480);
        editor.setImage (PhotoLikePicture (640, 480));

        if (preview)
            editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    }

    ShapeShifter editor{ 640, 480 };
};

void SetImageOfA4000By3000Photo (benchmark::State& state)
{
    const auto photo = PhotoLikePicture (4000, 3000);
    ShapeShifter editor (640, 480);
    editor.setBounds (0, 0, 640, 480);

    for (auto _ : state)
        editor.setImage (photo);
}

// One frame as the window paints it: the editor, then its visible nodes on top.
void PaintEditor (benchmark::State& state, bool preview)
{
    Editor e (preview);
    juce::Image frame (juce::Image::RGB, 640, 480, true);

    for (auto _ : state)
    {
        juce::Graphics g (frame);
        e.editor.paintEntireComponent (g, false);
    }
}

void EditModePaint (benchmark::State& state)
{
    PaintEditor (state, false);
}

void PreviewModePaint (benchmark::State& state)
{
    PaintEditor (state, true);
}

void ViewerLoadAndPaint (benchmark::State& state)
{
    const auto triData = Editor (false).editor.getJSON();
    GuesserComponent viewer;
    viewer.setSize (640, 480);
    juce::Image frame (juce::Image::RGB, 640, 480, true);

    for (auto _ : state)
    {
        viewer.loadFromString (triData);
        juce::Graphics g (frame);
        viewer.paint (g);
    }
}
} // namespace

BENCHMARK (SetImageOfA4000By3000Photo)->Unit (benchmark::kMillisecond)->Repetitions (10)->ReportAggregatesOnly (true);
BENCHMARK (EditModePaint)->Unit (benchmark::kMillisecond)->Repetitions (10)->ReportAggregatesOnly (true);
BENCHMARK (PreviewModePaint)->Unit (benchmark::kMillisecond)->Repetitions (10)->ReportAggregatesOnly (true);
BENCHMARK (ViewerLoadAndPaint)->Unit (benchmark::kMillisecond)->Repetitions (10)->ReportAggregatesOnly (true);

} // namespace prismara
