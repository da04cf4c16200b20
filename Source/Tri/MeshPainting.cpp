#include "Tri/MeshPainting.h"

#include <algorithm>
#include <cmath>

namespace prismara
{

namespace
{
/** Runs a drawing inside a clip reduced to the given area, unless nothing of it is visible. */
template <typename Drawing> void DrawClippedTo (juce::Graphics& g, juce::Rectangle<int> area, Drawing&& draw)
{
    if (! g.clipRegionIntersects (area))
        return;

    const juce::Graphics::ScopedSaveState savedClip (g);
    g.reduceClipRegion (area);
    draw();
}

/** The smallest rectangle holding the points, widened on every side by the margin. */
juce::Rectangle<int> AreaAround (std::initializer_list<juce::Point<int>> points, int margin)
{
    const auto [left, right] =
        std::minmax_element (points.begin(), points.end(), [] (auto a, auto b) { return a.x < b.x; });
    const auto [top, bottom] =
        std::minmax_element (points.begin(), points.end(), [] (auto a, auto b) { return a.y < b.y; });

    return juce::Rectangle<int>::leftTopRightBottom (left->x, top->y, right->x, bottom->y).expanded (margin);
}
} // namespace

void PaintTriangle (juce::Graphics& g, const Triangle& triangle)
{
    // The stroke reaches half a pixel beyond the vertices (bevelled joints never reach further).
    DrawClippedTo (g, AreaAround ({ triangle[0], triangle[1], triangle[2] }, 2),
                   [&] { PaintTriangleUnclipped (g, triangle); });
}

void PaintTriangleUnclipped (juce::Graphics& g, const Triangle& triangle)
{
    juce::Path path;
    path.startNewSubPath (triangle[0].toFloat());
    path.lineTo (triangle[1].toFloat());
    path.lineTo (triangle[2].toFloat());
    path.closeSubPath();

    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
    g.fillPath (path);
}

void PaintLine (juce::Graphics& g, const juce::Line<int>& line, float thickness)
{
    // Butt ends: the line reaches half its thickness to the sides and not beyond its ends.
    const auto margin = (int)std::ceil (thickness / 2.0f) + 1;

    DrawClippedTo (g, AreaAround ({ line.getStart(), line.getEnd() }, margin),
                   [&] { g.drawLine (line.toFloat(), thickness); });
}

} // namespace prismara
