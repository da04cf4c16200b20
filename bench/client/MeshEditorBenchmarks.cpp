#include "Guessing/GuesserComponent.h"
#include "Making/ShapeShifter.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The editor repaints on every drag step of a node and the viewer whenever it is shown; the
// editor fits each downloaded picture once. Each benchmark renders into an image with JUCE's
// software renderer, as the window does on Linux.

namespace
{
/** Broad smooth colour areas with fine grain over them, like a photograph. */
juce::Image PhotoLikePicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    juce::Random grain (1215);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto fx = (float)x / (float)width;
            const auto fy = (float)y / (float)height;
            const auto wave = [&] (float a, float b, float c)
            { return 0.5f + 0.5f * std::sin (a * fx + 3.0f * std::sin (b * fy + c * fx)); };
            const auto noise = [&] { return grain.nextFloat() * 0.2f - 0.1f; };

            pixels.setPixelColour (x, y,
                                   juce::Colour::fromFloatRGBA (juce::jlimit (0.0f, 1.0f, wave (7, 5, 2) + noise()),
                                                                juce::jlimit (0.0f, 1.0f, wave (3, 11, 1) + noise()),
                                                                juce::jlimit (0.0f, 1.0f, wave (13, 2, 5) + noise()),
                                                                1.0f));
        }

    return picture;
}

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
