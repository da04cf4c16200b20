#pragma once

#include <array>
#include <string>
#include <vector>

namespace prismara
{

// One triangle of a Tri: its corners as fractions of the maker's width and height (x0, y0,
// x1, y1, x2, y2), and its red, green and blue.
struct TriTriangle
{
    std::array<double, 6> corners;
    std::array<int, 3> colour;
};

// Checks a Tri's data before it is stored, within the limits of common/TriFormat.h: a
// one-line JSON array holding the format version 1 and then triangle records of nine numbers (six coordinates as
// fractions 0..1, then red, green and blue as integers 0..255).
class TriData
{
public:
    // Returns the data without white space (so it always stands on one line), or
    // throws a Refusal that says what is wrong with it.
    static std::string validated (const std::string& text);

    // The triangles of data that passed validated(), in order; throws a Refusal for data that
    // does not read.
    static std::vector<TriTriangle> triangles (const std::string& text);
};

} // namespace prismara
