#include "Fit/PicturePoints.h"

#include <algorithm>
#include <cmath>

namespace prismara
{

namespace
{
/** A single-channel picture of floats, row by row. */
struct Plane
{
    Plane (int w, int h) : width (w), height (h), values ((size_t)(w * h), 0.0f) {}

    float& at (int x, int y) { return values[(size_t)(y * width + x)]; }
    float at (int x, int y) const { return values[(size_t)(y * width + x)]; }

    int width, height;
    std::vector<float> values;
};

/** The picture's brightness at half size, each value the mean of a 2 x 2 block: corners and
    edges that matter to a mesh of 49 nodes are far coarser than a pixel. */
Plane HalfSizeBrightness (const juce::Image& picture)
{
    Plane plane (std::max (1, picture.getWidth() / 2), std::max (1, picture.getHeight() / 2));
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);

    // The usual format directly; reading through a colour costs a call per pixel.
    const auto brightnessAt = [&pixels] (int x, int y)
    {
        x = std::min (x, pixels.width - 1);
        y = std::min (y, pixels.height - 1);

        if (pixels.pixelFormat == juce::Image::RGB)
        {
            const auto* p = reinterpret_cast<const juce::PixelRGB*> (pixels.getPixelPointer (x, y));
            return 0.299f * p->getRed() + 0.587f * p->getGreen() + 0.114f * p->getBlue();
        }

        const auto c = pixels.getPixelColour (x, y);
        return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
    };

    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
            plane.at (x, y) = 0.25f * (brightnessAt (2 * x, 2 * y) + brightnessAt (2 * x + 1, 2 * y) +
                                       brightnessAt (2 * x, 2 * y + 1) + brightnessAt (2 * x + 1, 2 * y + 1));

    return plane;
}

/** Smooths with the binomial kernel 1 4 6 4 1 along both axes, the edges repeated outwards. */
void Smooth (Plane& plane)
{
    constexpr float weights[] = { 1.0f / 16, 4.0f / 16, 6.0f / 16, 4.0f / 16, 1.0f / 16 };
    const auto w = plane.width, h = plane.height;

    // Each row padded with its edge values, so that the inner loop needs no bounds.
    std::vector<float> padded ((size_t)(w + 4));
    Plane across (w, h);

    for (int y = 0; y < h; ++y)
    {
        const auto* row = &plane.values[(size_t)(y * w)];
        std::copy (row, row + w, padded.begin() + 2);
        padded[0] = padded[1] = row[0];
        padded[(size_t)w + 2] = padded[(size_t)w + 3] = row[w - 1];
        auto* out = &across.values[(size_t)(y * w)];

        for (int x = 0; x < w; ++x)
            out[x] = weights[0] * padded[(size_t)x] + weights[1] * padded[(size_t)x + 1] +
                     weights[2] * padded[(size_t)x + 2] + weights[3] * padded[(size_t)x + 3] +
                     weights[4] * padded[(size_t)x + 4];
    }

    for (int y = 0; y < h; ++y)
    {
        const float* rows[5];

        for (int k = 0; k < 5; ++k)
            rows[k] = &across.values[(size_t)(std::clamp (y + k - 2, 0, h - 1) * w)];

        auto* out = &plane.values[(size_t)(y * w)];

        for (int x = 0; x < w; ++x)
            out[x] = weights[0] * rows[0][x] + weights[1] * rows[1][x] + weights[2] * rows[2][x] +
                     weights[3] * rows[3][x] + weights[4] * rows[4][x];
    }
}

struct Strengths
{
    Plane corner, edge;
};

/** Per point, the local gradient structure's smaller eigenvalue (high only where the
    brightness changes in two directions: a corner) and its larger one (high on any edge). */
Strengths CornerAndEdgeStrengths (const Plane& brightness)
{
    const auto w = brightness.width, h = brightness.height;
    Plane xx (w, h), yy (w, h), xy (w, h);

    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
        {
            const auto gx = 0.5f * (brightness.at (x + 1, y) - brightness.at (x - 1, y));
            const auto gy = 0.5f * (brightness.at (x, y + 1) - brightness.at (x, y - 1));
            xx.at (x, y) = gx * gx;
            yy.at (x, y) = gy * gy;
            xy.at (x, y) = gx * gy;
        }

    // The gradient products gathered over a small window around each point.
    for (auto* plane : { &xx, &yy, &xy })
        Smooth (*plane);

    Strengths strengths{ Plane (w, h), Plane (w, h) };

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto mean = 0.5f * (xx.at (x, y) + yy.at (x, y));
            const auto half = 0.5f * (xx.at (x, y) - yy.at (x, y));
            const auto spread = std::sqrt (half * half + xy.at (x, y) * xy.at (x, y));
            strengths.corner.at (x, y) = mean - spread;
            strengths.edge.at (x, y) = mean + spread;
        }

    return strengths;
}

struct Candidate
{
    float strength;
    juce::Point<int> position; // in the full-size picture
};

/** The points that are strongest within their 3 x 3 neighbourhood, strongest first, those
    outside the area left out. */
std::vector<Candidate> LocalPeaks (const Plane& strength, juce::Rectangle<int> area)
{
    std::vector<Candidate> peaks;

    for (int y = 1; y < strength.height - 1; ++y)
        for (int x = 1; x < strength.width - 1; ++x)
        {
            const auto value = strength.at (x, y);

            if (value <= 0.0f)
                continue;

            bool highest = true;

            for (int dy = -1; dy <= 1 && highest; ++dy)
                for (int dx = -1; dx <= 1 && highest; ++dx)
                    highest = (dx == 0 && dy == 0) || strength.at (x + dx, y + dy) <= value;

            const juce::Point<int> position (2 * x + 1, 2 * y + 1);

            if (highest && area.contains (position))
                peaks.push_back ({ value, position });
        }

    std::stable_sort (peaks.begin(), peaks.end(),
                      [] (const Candidate& a, const Candidate& b) { return a.strength > b.strength; });
    return peaks;
}

/** Takes candidates in order while they keep the spacing from every point taken so far. */
void TakeSpaced (const std::vector<Candidate>& candidates, float spacing, size_t wanted,
                 std::vector<juce::Point<int>>& taken)
{
    const auto minimum = spacing * spacing;

    for (const auto& candidate : candidates)
    {
        if (taken.size() >= wanted)
            return;

        const bool clear = std::none_of (taken.begin(), taken.end(),
                                         [&] (juce::Point<int> p)
                                         { return (float)p.getDistanceSquaredFrom (candidate.position) < minimum; });

        if (clear)
            taken.push_back (candidate.position);
    }
}
} // namespace

std::vector<juce::Point<int>> StrongestPicturePoints (const juce::Image& picture, int count, juce::Rectangle<int> area,
                                                      const std::vector<juce::Point<int>>& alreadyTaken)
{
    if (! picture.isValid() || count <= 0 || area.isEmpty())
        return {};

    auto brightness = HalfSizeBrightness (picture);
    Smooth (brightness);
    const auto strengths = CornerAndEdgeStrengths (brightness);

    // As far apart as the nodes would be if spread evenly, and a little less.
    const auto evenSpacing = std::sqrt ((float)area.getWidth() * (float)area.getHeight() / (float)count);
    auto taken = alreadyTaken;
    const auto wanted = alreadyTaken.size() + (size_t)count;
    const auto corners = LocalPeaks (strengths.corner, area);
    const auto edges = LocalPeaks (strengths.edge, area);

    // Corners first, then edges, and both again closer together until enough are found.
    for (auto spacing = 0.7f * evenSpacing; taken.size() < wanted && spacing >= 1.0f; spacing *= 0.8f)
    {
        TakeSpaced (corners, spacing, alreadyTaken.size() + (size_t)count / 3, taken);
        TakeSpaced (edges, spacing, wanted, taken);
    }

    return { taken.begin() + (long)alreadyTaken.size(), taken.end() };
}

} // namespace prismara
