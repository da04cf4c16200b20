#pragma once

#include "Geometry/TriangleGeometry.h"

#include <juce_graphics/juce_graphics.h>

namespace prismara
{

// The mesh editor and the Tri viewer repaint on every drag step. JUCE's software renderer
// builds each path's edge table across the whole clip area, which for a mesh of some ninety
// triangles took hundreds of milliseconds per frame; so each shape is drawn inside a clip
// around itself alone, which gives the same pixels.

/** Draws a triangle as the editor and the viewer show it, in the context's current colour: its
    outline stroked 1 pixel wide with bevelled joints and butt caps, then its inside filled. */
void PaintTriangle (juce::Graphics& g, const Triangle& triangle);

/** The same drawing under the whole clip: the same pixels, built across the whole clip area. */
void PaintTriangleUnclipped (juce::Graphics& g, const Triangle& triangle);

/** Draws a straight line of the given thickness with butt ends, in the current colour. */
void PaintLine (juce::Graphics& g, const juce::Line<int>& line, float thickness);

} // namespace prismara
