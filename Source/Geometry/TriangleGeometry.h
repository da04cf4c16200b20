#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace prismara
{

/** Three mesh points in a fixed order (vertex 0, 1, 2), in pixels of the component that holds
    them, y downwards. */
using Triangle = std::array<juce::Point<int>, 3>;

/** A triangle of a Tri with the opaque colour it is drawn in. */
struct ColouredTriangle
{
    Triangle triangle;
    juce::Colour colour;
};

/** True when both triangles hold the same three points, counted with repetition, in any order. */
bool TrianglesAreTheSame (const Triangle& a, const Triangle& b);

/** The mesh's point-in-triangle test. A vertex is never inside; a point on an edge is inside
    only when the vertices run clockwise on the screen, and for a degenerate triangle every
    point of its straight line other than the vertices is inside. */
bool PointInsideTriangle (const Triangle& t, const juce::Point<int>& p);

/** The pixel at which a triangle's colour is sampled: the coordinate sums times 0.333, truncated. */
juce::Point<int> TriangleCentroid (const Triangle& t);

/** Twice the triangle's signed area, exactly: positive when its vertices run clockwise on the
    screen (y downwards), negative the other way round, zero when they lie on one line. */
long long TriangleTurn (const Triangle& t);

/** A line between two node centres: its start is the centre of the lower-index node, and its
    length is the Euclidean distance truncated towards zero. */
struct MeshLine
{
    int length;
    juce::Line<int> line;
};

constexpr int meshNodeCount = 49;

/** The centres of the mesh's nodes, in node index order. */
using NodeCentres = std::array<juce::Point<int>, meshNodeCount>;

/** The index of the first node centred on the point, or meshNodeCount when there is none. */
int NodeAt (const NodeCentres& centres, juce::Point<int> point);

} // namespace prismara
