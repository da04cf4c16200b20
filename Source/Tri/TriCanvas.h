#pragma once

namespace prismara
{

/** The area, in pixels, on which a Tri is made and on which it is guessed: the mesh editor's
    canvas and the viewer have this size, so both show a Tri alike. */
namespace TriCanvas
{
constexpr int width = 640;
constexpr int height = 480;
} // namespace TriCanvas

} // namespace prismara
