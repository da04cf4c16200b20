#include "Fit/PreviewErrorModel.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace prismara
{

namespace
{
/** The pixel as opaque red, green and blue. The usual formats are read directly: reading
    through a colour costs a call per pixel. */
juce::PixelRGB RgbPixel (const juce::Image::BitmapData& data, int x, int y)
{
    const auto* pixel = data.getPixelPointer (x, y);
    juce::PixelRGB rgb;

    if (data.pixelFormat == juce::Image::RGB)
        rgb.set (*reinterpret_cast<const juce::PixelRGB*> (pixel));
    else if (data.pixelFormat == juce::Image::ARGB)
        rgb.set (reinterpret_cast<const juce::PixelARGB*> (pixel)->getUnpremultiplied());
    else
        rgb.set (data.getPixelColour (x, y).getPixelARGB());

    return rgb;
}

/** A whole row of pixels the same way, the format looked at once for the row. */
void RgbLine (const juce::Image::BitmapData& data, int y, std::vector<juce::PixelRGB>& line)
{
    if (data.pixelFormat != juce::Image::RGB)
    {
        for (int x = 0; x < data.width; ++x)
            line[(size_t)x] = RgbPixel (data, x, y);

        return;
    }

    const auto* pixel = data.getLinePointer (y);

    for (int x = 0; x < data.width; ++x, pixel += data.pixelStride)
        line[(size_t)x].set (*reinterpret_cast<const juce::PixelRGB*> (pixel));
}

/** Walks down one edge of a triangle a row at a time, giving for each row the first column
    whose pixel centre lies at or right of the edge where it crosses the row's centre line:
    the edge's x there, less a half, rounded up. What the rounding added is carried from row to
    row, so the walk stays exact without a division per row. */
class EdgeWalk
{
public:
    /** The edge from top to bottom (top.y < bottom.y), from the given row on. */
    EdgeWalk (juce::Point<int> top, juce::Point<int> bottom, int row) : divisor (2LL * (bottom.y - top.y))
    {
        // The crossing at row y is top.x + (y + 1/2 - top.y) dx / dy; twice dy times it, less dy:
        const auto numerator =
            2LL * top.x * (bottom.y - top.y) + (2LL * (row - top.y) + 1) * (bottom.x - top.x) - (bottom.y - top.y);
        column = floorOf (numerator + divisor - 1);
        slack = column * divisor - numerator;

        const auto step = 2LL * (bottom.x - top.x);
        wholeStep = floorOf (step);
        partStep = step - wholeStep * divisor;
    }

    long long getColumn() const noexcept { return column; }

    void nextRow() noexcept
    {
        column += wholeStep;
        slack -= partStep;

        if (slack < 0)
        {
            slack += divisor;
            ++column;
        }
    }

private:
    long long floorOf (long long numerator) const noexcept
    {
        const auto quotient = numerator / divisor;
        return quotient - (numerator % divisor < 0 ? 1 : 0);
    }

    long long divisor;
    long long column = 0, slack = 0, wholeStep = 0, partStep = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EdgeWalk)
};
} // namespace

PreviewErrorModel::PreviewErrorModel (const juce::Image& picture, const juce::Image& colourSourceToUse)
    : width (picture.getWidth()), height (picture.getHeight()),
      rowSums ((size_t)((picture.getWidth() + 1) * picture.getHeight())), colourSource (colourSourceToUse),
      colourPixels (colourSource, juce::Image::BitmapData::readOnly)
{
    jassert ((long long)width * height <= maxPixels);
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    std::vector<juce::PixelRGB> line ((size_t)width);

    for (int y = 0; y < height; ++y)
    {
        RgbLine (pixels, y, line);
        auto* sums = &rowSums[(size_t)((width + 1) * y)];
        long long squares = 0;

        for (int x = 0; x < width; ++x)
        {
            const int r = line[(size_t)x].getRed(), g = line[(size_t)x].getGreen(), b = line[(size_t)x].getBlue();
            sums[x + 1] = { sums[x].red + r, sums[x].green + g, sums[x].blue + b, x + 1 };
            squares += r * r + g * g + b * b;
        }

        squaredSum += (double)squares;
    }
}

juce::PixelRGB PreviewErrorModel::colourOf (const Triangle& triangle) const
{
    const auto centroid = TriangleCentroid (triangle);

    if (centroid.x >= 0 && centroid.y >= 0 && centroid.x < colourPixels.width && centroid.y < colourPixels.height)
        return RgbPixel (colourPixels, centroid.x, centroid.y);

    juce::PixelRGB black;
    black.setARGB (255, 0, 0, 0);
    return black;
}

double PreviewErrorModel::shareOf (const Triangle& t) const
{
    return shareOf (t, sumsAlong (t[0], t[1]), sumsAlong (t[1], t[2]), sumsAlong (t[2], t[0]));
}

double PreviewErrorModel::shareOf (const Triangle& t, const EdgeSums& side01, const EdgeSums& side12,
                                   const EdgeSums& side20) const
{
    return shareOf (t, sumsUnder (t, side01, side12, side20));
}

double PreviewErrorModel::shareOf (const Triangle& triangle, const EdgeSums& sums) const
{
    const auto colour = colourOf (triangle);
    double share = 0.0;

    // Each pixel p of the triangle turns from black to c: (p - c)^2 - p^2 = c^2 - 2 c p.
    for (const auto& [c, sum] :
         { std::pair{ (double)colour.getRed(), sums.red }, std::pair{ (double)colour.getGreen(), sums.green },
           std::pair{ (double)colour.getBlue(), sums.blue } })
        share += c * (c * (double)sums.count - 2.0 * (double)sum);

    return share;
}

PreviewErrorModel::EdgeSums PreviewErrorModel::sumsUnder (const Triangle& t, const EdgeSums& side01,
                                                          const EdgeSums& side12, const EdgeSums& side20) const
{
    // Going round the triangle, the sides that run down lie on one side of it and those that run
    // up on the other; which is the right one depends on the way round.
    const auto orientation = TriangleTurn (t) > 0 ? 1 : -1;
    EdgeSums sums;

    for (const auto& [from, to, side] :
         { std::tuple{ t[0], t[1], &side01 }, std::tuple{ t[1], t[2], &side12 }, std::tuple{ t[2], t[0], &side20 } })
    {
        if (from.y == to.y)
            continue;

        const auto sign = to.y > from.y ? orientation : -orientation;
        sums.red += sign * side->red;
        sums.green += sign * side->green;
        sums.blue += sign * side->blue;
        sums.count += sign * side->count;
    }

    return sums;
}

PreviewErrorModel::EdgeSums PreviewErrorModel::sumsAlong (juce::Point<int> a, juce::Point<int> b) const
{
    if (a.y > b.y)
        std::swap (a, b);

    // Pixel centres lie half a pixel below each row's top, so the edge crosses rows a.y to b.y - 1.
    const auto firstRow = std::max (a.y, 0);
    const auto endRow = std::min (b.y, height);
    EdgeSums sums;

    if (firstRow >= endRow)
        return sums;

    const auto stride = (size_t)(width + 1);
    const auto* row = &rowSums[stride * (size_t)firstRow];
    EdgeWalk walk (a, b, firstRow);

    const auto add = [&sums] (const EdgeSums& left)
    {
        sums.red += left.red;
        sums.green += left.green;
        sums.blue += left.blue;
        sums.count += left.count;
    };

    // Columns run steadily along the edge: when both ends lie within the picture, all do.
    EdgeWalk last (a, b, endRow - 1);
    const auto inside = [this] (long long column) { return column >= 0 && column <= width; };

    if (inside (walk.getColumn()) && inside (last.getColumn()))
        for (int y = firstRow; y < endRow; ++y, walk.nextRow(), row += stride)
            add (row[walk.getColumn()]);
    else
        for (int y = firstRow; y < endRow; ++y, walk.nextRow(), row += stride)
            add (row[std::clamp (walk.getColumn(), 0LL, (long long)width)]);

    return sums;
}

} // namespace prismara
