#include "Geometry/TriangleGeometry.h"

#include <algorithm>

namespace prismara
{

bool TrianglesAreTheSame (const Triangle& a, const Triangle& b)
{
    // Only the first of b's vertices that equals a's first vertex is paired with it; the other
    // two must then match in either order.
    for (size_t first = 0; first < 3; ++first)
    {
        if (b[first] != a[0])
            continue;

        const auto& other1 = b[(first + 1) % 3];
        const auto& other2 = b[(first + 2) % 3];
        return (a[1] == other1 && a[2] == other2) || (a[1] == other2 && a[2] == other1);
    }

    return false;
}

bool PointInsideTriangle (const Triangle& t, const juce::Point<int>& p)
{
    if (p == t[0] || p == t[1] || p == t[2])
        return false;

    const auto point = p.toFloat();
    const auto side = [&point] (juce::Point<float> va, juce::Point<float> vb)
    { return (point.x - vb.x) * (va.y - vb.y) - (va.x - vb.x) * (point.y - vb.y) < 0.0f; };

    const auto v0 = t[0].toFloat();
    const auto v1 = t[1].toFloat();
    const auto v2 = t[2].toFloat();

    const bool f1 = side (v0, v1);
    const bool f2 = side (v1, v2);

    if (f1 != f2)
        return false;

    return side (v2, v0) == f1;
}

juce::Point<int> TriangleCentroid (const Triangle& t)
{
    // The factor is 0.333 rather than a third, and the result is truncated: sampled colours
    // depend on exactly this pixel.
    const auto scaled = [] (int sum) { return (int)(float)((double)(float)sum * 0.333); };

    return { scaled (t[0].x + t[1].x + t[2].x), scaled (t[0].y + t[1].y + t[2].y) };
}

long long TriangleTurn (const Triangle& t)
{
    return (long long)(t[1].x - t[0].x) * (t[2].y - t[0].y) - (long long)(t[1].y - t[0].y) * (t[2].x - t[0].x);
}

int NodeAt (const NodeCentres& centres, juce::Point<int> point)
{
    return (int)(std::find (centres.begin(), centres.end(), point) - centres.begin());
}

} // namespace prismara
