#include "Making/MeshRefinement.h"

#include "Making/NodeMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace
{
/** Running sums of each colour channel along every row of a picture, so that the sum over any
    run of pixels in a row takes one subtraction per channel. */
class RowSums
{
public:
    explicit RowSums (const juce::Image& picture)
        : width (picture.getWidth()), height (picture.getHeight()), sums ((size_t)(height * (width + 1) * 3), 0)
    {
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < height; ++y)
        {
            auto* row = &sums[(size_t)(y * (width + 1) * 3)];

            for (int x = 0; x < width; ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                row[3 * (x + 1) + 0] = row[3 * x + 0] + c.getRed();
                row[3 * (x + 1) + 1] = row[3 * x + 1] + c.getGreen();
                row[3 * (x + 1) + 2] = row[3 * x + 2] + c.getBlue();
            }
        }
    }

    /** The change in summed squared error when the pixels of the triangle, black before, are
        filled with the colour: n c^2 - 2 c S per channel over the triangle's n pixels of sum S. */
    double fillGain (const Triangle& t, juce::Colour colour) const
    {
        const double c[] = { colour.getRed(), colour.getGreen(), colour.getBlue() };
        long long count = 0, sum[3] = { 0, 0, 0 };

        const auto top = std::max (0, std::min ({ t[0].y, t[1].y, t[2].y }));
        const auto bottom = std::min (height - 1, std::max ({ t[0].y, t[1].y, t[2].y }));

        for (int y = top; y <= bottom; ++y)
        {
            // Where the row's centre line crosses the triangle's edges.
            float left = (float)width, right = -1.0f;
            const auto rowY = (float)y;

            for (int e = 0; e < 3; ++e)
            {
                const auto& a = t[(size_t)e];
                const auto& b = t[(size_t)((e + 1) % 3)];

                if ((a.y <= y && b.y >= y) || (b.y <= y && a.y >= y))
                {
                    const auto x = a.y == b.y
                                       ? (float)std::min (a.x, b.x)
                                       : (float)a.x + (rowY - (float)a.y) * (float)(b.x - a.x) / (float)(b.y - a.y);
                    const auto otherX = a.y == b.y ? (float)std::max (a.x, b.x) : x;
                    left = std::min (left, x);
                    right = std::max (right, otherX);
                }
            }

            const auto first = std::max (0, (int)std::ceil (left));
            const auto last = std::min (width - 1, (int)std::floor (right));

            if (first > last)
                continue;

            const auto* row = &sums[(size_t)(y * (width + 1) * 3)];
            count += last - first + 1;

            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += row[3 * (last + 1) + ch] - row[3 * first + ch];
        }

        double gain = 0.0;

        for (int ch = 0; ch < 3; ++ch)
            gain += (double)count * c[ch] * c[ch] - 2.0 * c[ch] * (double)sum[ch];

        return gain;
    }

private:
    int width, height;
    std::vector<int> sums;
};

/** The preview's squared error against the picture, less the picture's own squared sum, which
    no node position changes. A move changes only the triangles around one node, so each
    triangle's share is kept, by its corner points, for the evaluations that follow. */
class PreviewError
{
public:
    PreviewError (const juce::Image& picture, const juce::Image& colourSourceToUse, NodeMesh& meshToUse)
        : sums (picture), colourSource (colourSourceToUse), mesh (meshToUse)
    {
    }

    double of (const NodeCentres& centres)
    {
        double error = 0.0;

        for (const auto& triangle : mesh.getTriangles (mesh.getLines (centres), centres))
        {
            const auto [known, isNew] = shares.try_emplace (keyOf (triangle), 0.0);

            if (isNew)
            {
                const auto centroid = TriangleCentroid (triangle);
                known->second = sums.fillGain (triangle, colourSource.getPixelAt (centroid.x, centroid.y));
            }

            error += known->second;
        }

        return error;
    }

private:
    /** The three corners in a fixed order, whatever order the mesh gives them in. The vertex
        order also fixes the centroid, so equal keys have equal shares. */
    static std::array<std::uint32_t, 3> keyOf (const Triangle& t)
    {
        std::array<std::uint32_t, 3> key;

        for (size_t i = 0; i < 3; ++i)
            key[i] = ((std::uint32_t)t[i].x << 16) | (std::uint32_t) (t[i].y & 0xffff);

        return key;
    }

    RowSums sums;
    const juce::Image& colourSource;
    NodeMesh& mesh;
    std::map<std::array<std::uint32_t, 3>, double> shares;
};
} // namespace

void RefineNodeCentres (NodeCentres& centres, int firstFree, const juce::Image& picture,
                        const juce::Image& colourSource, juce::Rectangle<int> reach, int gap, int evaluations,
                        NodeMesh& mesh)
{
    if (! picture.isValid() || ! colourSource.isValid() || evaluations <= 0)
        return;

    PreviewError previewError (picture, colourSource, mesh);
    auto best = previewError.of (centres);
    const juce::Point<int> directions[] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };

    for (int step = 16; step >= 1 && evaluations > 0;)
    {
        bool gained = false;

        for (int i = firstFree; i < meshNodeCount && evaluations > 0; ++i)
            for (const auto& direction : directions)
            {
                auto candidate = centres;
                auto& moved = candidate[(size_t)i];
                moved = reach.getConstrainedPoint (moved + direction * step);

                const auto crowded = std::any_of (centres.begin(), centres.end(),
                                                  [&] (juce::Point<int> other) {
                                                      return other != centres[(size_t)i] &&
                                                             other.getDistanceSquaredFrom (moved) < gap * gap;
                                                  });

                if (moved == centres[(size_t)i] || crowded || evaluations-- <= 0)
                    continue;

                if (const auto error = previewError.of (candidate); error < best)
                {
                    best = error;
                    centres = candidate;
                    gained = true;
                    break;
                }
            }

        if (! gained)
            step /= 2;
    }
}
