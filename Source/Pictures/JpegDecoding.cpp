#include "Pictures/JpegDecoding.h"

#include "Pictures/PictureDecodingSupport.h"

#include <turbojpeg.h>

#include <csetjmp>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <jpeglib.h>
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

/** libjpeg decodes a JPEG whose picture arrives in one scan a row of blocks at a time. One that
    arrives in several (progressive, or its colours one after another) it decodes from all of its
    coefficients, which it keeps whatever the reduction: 128 bytes for every 8 x 8 block of every
    colour, 3 bytes a pixel with the usual 4:2:0 colours, 6 without subsampling, 2 for grey. Such
    JPEGs are accepted only while those stay within this, so that no picture takes more memory
    than a photo does: about 14 megapixels with 4:2:0 colours, 7 without subsampling, 21 grey. */
constexpr long long maximumJpegCoefficientBytes = 40 << 20;

struct JpegHeaderErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JumpBack (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegHeaderErrors*> (info->err)->jump, 1);
}

void Silence (j_common_ptr) {}

/** The bytes of coefficients that libjpeg keeps while it decodes this JPEG: none for a JPEG in
    one scan, -1 when the header cannot be read. The header is read by libjpeg itself, under
    TurboJPEG, as TurboJPEG does not tell the scans. */
long long JpegCoefficientBytes (const juce::uint8* bytes, size_t numBytes)
{
    // libjpeg reports an error by a long jump back here; nothing below needs destroying.
    jpeg_decompress_struct info{};
    JpegHeaderErrors errors{};
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = JumpBack;
    errors.manager.output_message = Silence;

    if (setjmp (errors.jump))
    {
        jpeg_destroy_decompress (&info);
        return -1;
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, bytes, (unsigned long)numBytes);
    jpeg_read_header (&info, TRUE);
    long long total = 0;

    // libjpeg rounds each colour's blocks up to whole units of its sampling.
    for (int i = 0; jpeg_has_multiple_scans (&info) && i < info.num_components; ++i)
    {
        const auto& colour = info.comp_info[i];
        const auto columns = (colour.width_in_blocks + colour.h_samp_factor - 1) / colour.h_samp_factor;
        const auto rows = (colour.height_in_blocks + colour.v_samp_factor - 1) / colour.v_samp_factor;
        total += (long long)columns * colour.h_samp_factor * rows * colour.v_samp_factor * (long long)sizeof (JBLOCK);
    }

    jpeg_destroy_decompress (&info);
    return total;
}

} // namespace

DecodedPicture DecodeJpeg (const juce::uint8* bytes, size_t numBytes, int boxWidth, int boxHeight)
{
    const std::unique_ptr<void, TurboJpegDestroyer> decoder (tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;

    if (decoder == nullptr || tjDecompressHeader3 (decoder.get(), bytes, (unsigned long)numBytes, &width, &height,
                                                   &subsampling, &colourSpace) != 0)
        return {};

    if (const auto refusal = SizeRefusal (width, height))
        return *refusal;

    const auto coefficientBytes = JpegCoefficientBytes (bytes, numBytes);

    if (coefficientBytes < 0)
        return {};

    // The limit for this JPEG's colours and sampling, and for its file's size.
    const auto allowed = WholePictureBytesAllowed (numBytes, maximumJpegCoefficientBytes);

    if (coefficientBytes > allowed)
        return TooLarge (allowed * width * height / coefficientBytes);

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
