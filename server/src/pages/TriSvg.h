#pragma once

#include "game/TriData.h"

#include <string>
#include <vector>

namespace prismara
{

// Draws a Tri as the guess viewer shows it, at the viewer's 320 x 240 pixels: black, then each
// triangle in order, outlined 1 pixel wide with bevelled joints and filled, both in its opaque
// colour, its corners at the pixels the viewer computes.
class TriSvg
{
public:
    static constexpr int width = 320;
    static constexpr int height = 240;

    // An <svg> element, to stand in an HTML page or a file, with the title (escaped here).
    static std::string element (const std::vector<TriTriangle>& triangles, const std::string& title);

    // A standalone SVG file.
    static std::string document (const std::vector<TriTriangle>& triangles, const std::string& title);

    // A corner's pixel as the viewer computes it: the fraction times the viewer's size in single
    // precision, truncated.
    static int pixel (double fraction, int size);
};

} // namespace prismara
