#pragma once

#include <cstddef>

// Tri data is the one-line JSON text of a Tri's triangles and colours: "[1" for the format
// version, then ", [x0, y0, x1, y1, x2, y2, red, green, blue]" for each triangle, then "]".
// The editor writes it, the server checks and stores it, the viewer reads it; all three take
// its version and limits from here.
namespace TriFormat
{
/** The format version, the first element of every Tri. */
constexpr int version = 1;

/** The most triangles a Tri may hold. The editor's mesh cannot make more than 784: each
    triangle takes three of the positions of a walk that holds each of the 1176 lines between
    the 49 nodes twice. Without stacked nodes it makes at most 92; a search over meshes with
    nodes stacked on a few points found 229. */
constexpr int maxTriangles = 1000;

/** The longest fraction as JUCE writes it: "0." and 20 digits. JUCE writes no exponent for the
    fractions of an editor narrower than 100 000 pixels. */
constexpr std::size_t maxFractionBytes = 22;

/** The longest triangle record as the editor writes it, with the ", " before it: "[", six
    fractions, three colour components of at most three digits, ", " between the nine numbers,
    and "]". */
constexpr std::size_t maxRecordBytes = 2 + 1 + 6 * maxFractionBytes + 3 * 3 + 8 * 2 + 1;

/** The longest Tri text the editor writes: "[1", as many records as a Tri may hold, "]". */
constexpr std::size_t maxBytes = 2 + maxTriangles * maxRecordBytes + 1;
} // namespace TriFormat
