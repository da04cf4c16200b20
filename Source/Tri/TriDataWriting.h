#pragma once

#include "Geometry/TriangleGeometry.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace prismara
{

/** The Tri data of triangles drawn on a width x height area: one line of JSON, the format's
    version and then one record per triangle, its three vertices as fractions of the width and
    height and its colour's red, green and blue. */
juce::String WriteTriData (const std::vector<ColouredTriangle>& triangles, int width, int height);

} // namespace prismara
