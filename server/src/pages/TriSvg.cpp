/*
 * Writes a list of triangles as SVG text: element scales the corners, formats the colours and
 * emits one polygon per triangle, and document puts an XML declaration before the same element.
 * Later triangles cover earlier ones, so the order of the list matters.
 */
#include "pages/TriSvg.h"

#include "pages/MarkupText.h"

#include <cstdio>

namespace prismara
{

namespace
{

std::string HexColour (const std::array<int, 3>& colour)
{
    // Room for seven characters and the closing zero: 255, 128, 0 gives #ff8000. Components must
    // lie in 0 to 255, since a longer number would be cut off.
    char text[8];
    std::snprintf (text, sizeof text, "#%02x%02x%02x", colour[0], colour[1], colour[2]);
    return text;
}

std::string Points (const std::array<double, 6>& corners)
{
    std::string text;
    // Corners alternate x and y, so corner 1 is at indices 2 and 3.
    for (std::size_t k = 0; k < 3; ++k)
    {
        if (k > 0)
            text += ' ';
        text += std::to_string (TriSvg::pixel (corners[2 * k], TriSvg::width)) + ',' +
                std::to_string (TriSvg::pixel (corners[2 * k + 1], TriSvg::height));
    }
    return text;
}

} // namespace

std::string TriSvg::element (const std::vector<TriTriangle>& triangles, const std::string& title)
{
    const auto w = std::to_string (width);
    const auto h = std::to_string (height);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                      "\" viewBox=\"0 0 " + w + ' ' + h + "\" role=\"img\"><title>" + MarkupText::escaped (title) +
                      "</title><rect width=\"" + w + "\" height=\"" + h +
                      "\" fill=\"#000000\"/><g stroke-width=\"1\" stroke-linejoin=\"bevel\">";
    for (const auto& triangle : triangles)
    {
        const auto colour = HexColour (triangle.colour);
        svg +=
            "<polygon points=\"" + Points (triangle.corners) + "\" fill=\"" + colour + "\" stroke=\"" + colour + "\"/>";
    }
    return svg + "</g></svg>";
}

std::string TriSvg::document (const std::vector<TriTriangle>& triangles, const std::string& title)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + element (triangles, title) + "\n";
}

int TriSvg::pixel (double fraction, int size)
{
    // 0.999 of 240 is 239.76 and gives 239; a fraction of 1 gives 240, the picture's far edge.
    return static_cast<int> (static_cast<float> (fraction) * static_cast<float> (size));
}

} // namespace prismara
