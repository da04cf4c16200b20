#pragma once

#include "game/TriData.h"

#include <string>
#include <vector>

namespace prismara
{

// Draws a Tri as the guess viewer paints it, at 320 x 240 pixels (half the game's canvas, a
// size a gallery grid and a phone hold): black, then each triangle in order, outlined 1 pixel
// wide with bevelled joints and filled, both in its opaque colour, its corners at the pixels
// the viewer computes for that size.
class TriSvg
{
public:
    static constexpr int width = 320;
    static constexpr int height = 240;

    // An <svg> element, to stand in an HTML page or a file, with the title (escaped here).
    static std::string element (const std::vector<TriTriangle>& triangles, const std::string& title);

    // A standalone SVG file.
    static std::string document (const std::vector<TriTriangle>& triangles, const std::string& title);

    // A corner's pixel as the viewer computes it: the fraction times the picture's size in
    // single precision, truncated.
    static int pixel (double fraction, int size);
};

} // namespace prismara
