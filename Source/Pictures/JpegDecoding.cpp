#include "Pictures/JpegDecoding.h"

#include "Pictures/PictureDecodingSupport.h"

#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace prismara
{

namespace
{
struct TurboJpegDestroyer
{
    void operator() (void* handle) const { tjDestroy (handle); }
};

bool IsSmaller (const tjscalingfactor& a, const tjscalingfactor& b)
{
    return (long long)a.num * b.denom < (long long)b.num * a.denom;
}

/** The smallest of TurboJPEG's reductions that still leaves the picture at least as large as
    its fit into the box (see PictureReducer::FactorFor); no reduction when none does or when no
    box is given. */
tjscalingfactor ReductionFor (int width, int height, int boxWidth, int boxHeight)
{
    tjscalingfactor chosen{ 1, 1 };
    const auto reachesTheBox = [&] (const tjscalingfactor& factor)
    {
        return (boxWidth > 0 && TJSCALED (width, factor) >= boxWidth) ||
               (boxHeight > 0 && TJSCALED (height, factor) >= boxHeight);
    };

    int numFactors = 0;
    const auto* factors = tjGetScalingFactors (&numFactors);

    for (int i = 0; factors != nullptr && i < numFactors; ++i)
        if (IsSmaller (factors[i], chosen) && reachesTheBox (factors[i]))
            chosen = factors[i];

    return chosen;
}

/** Adobe's CMYK JPEGs store the inks inverted, so each colour is its stored value times black. */
void CmykToRgb (const std::vector<juce::uint8>& cmyk, juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const auto* ink = cmyk.data();

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* pixel = pixels.getLinePointer (y);

        for (int x = 0; x < pixels.width; ++x, ink += 4, pixel += 3)
        {
            const auto k = (unsigned)ink[3];
            pixel[0] = (juce::uint8) (((unsigned)ink[2] * k + 127) / 255);
            pixel[1] = (juce::uint8) (((unsigned)ink[1] * k + 127) / 255);
            pixel[2] = (juce::uint8) (((unsigned)ink[0] * k + 127) / 255);
        }
    }
}

} // namespace

DecodedPicture DecodeJpeg (const juce::uint8* bytes, size_t numBytes, int boxWidth, int boxHeight)
{
    const std::unique_ptr<void, TurboJpegDestroyer> decoder (tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;

    if (decoder == nullptr || tjDecompressHeader3 (decoder.get(), bytes, (unsigned long)numBytes, &width, &height,
                                                   &subsampling, &colourSpace) != 0)
        return {};

    // A JPEG in several scans (progressive, above all) is decoded from all of its coefficients,
    // which libjpeg keeps until the decode ends, whatever the reduction: 2 bytes each, so 3 bytes
    // a pixel with the usual 4:2:0 colours, 4 with 4:2:2, 6 without subsampling. That is the
    // price of the ordinary photographs that come so; the pixel limit bounds it.
    if (const auto refusal = SizeRefusal (width, height))
        return *refusal;

    const auto reduction = ReductionFor (width, height, boxWidth, boxHeight);
    const auto reducedWidth = TJSCALED (width, reduction);
    const auto reducedHeight = TJSCALED (height, reduction);

    // A warning means damaged or missing data, a cut-off file above all: refused like an error.
    // The scan limit keeps a crafted progressive file from taking minutes.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    juce::Image image (juce::Image::RGB, reducedWidth, reducedHeight, false);

    if (colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK)
    {
        std::vector<juce::uint8> cmyk ((size_t)reducedWidth * (size_t)reducedHeight * 4);

        if (tjDecompress2 (decoder.get(), bytes, (unsigned long)numBytes, cmyk.data(), reducedWidth, 0, reducedHeight,
                           TJPF_CMYK, flags) != 0)
            return {};

        CmykToRgb (cmyk, image);
        return { image };
    }

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    if (tjDecompress2 (decoder.get(), bytes, (unsigned long)numBytes, pixels.data, reducedWidth, pixels.lineStride,
                       reducedHeight, TJPF_BGR, flags) != 0)
        return {};

    return { image };
}

} // namespace prismara
