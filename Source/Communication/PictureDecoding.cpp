#include "Communication/PictureDecoding.h"

#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The decoders below write JUCE's pixels directly, as blue, green, red (and alpha) bytes.
static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2,
               "RGB pixels are expected as blue, green, red bytes");
static_assert (juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2 &&
                   juce::PixelARGB::indexA == 3,
               "ARGB pixels are expected as blue, green, red, alpha bytes");

// The widest and tallest that JPEG and GIF can state; a longer side is no real picture.
constexpr int maximumSide = 65535;

bool SizeIsAcceptable (long long width, long long height)
{
    return width > 0 && height > 0 && width <= maximumSide && height <= maximumSide &&
           width * height <= maximumPicturePixels;
}

bool StartsWith (const juce::uint8* bytes, size_t numBytes, const char* signature, size_t offset = 0)
{
    const auto length = std::strlen (signature);
    return numBytes >= offset + length && std::memcmp (bytes + offset, signature, length) == 0;
}

/** JUCE draws transparent pictures from premultiplied pixels; the decoders give them straight. */
void Premultiply (juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

        for (int x = 0; x < pixels.width; ++x)
            pixel[x].premultiply();
    }
}

//==============================================================================
juce::Image DecodePng (const juce::uint8* bytes, size_t numBytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;

    // libpng's simplified reader catches its own errors and frees what it took when it fails.
    const std::unique_ptr<png_image, void (*) (png_imagep)> cleanup (&png, png_image_free);

    if (! png_image_begin_read_from_memory (&png, bytes, numBytes))
        return {};

    if (! SizeIsAcceptable (png.width, png.height))
        return {};

    // Browsers treat 16-bit samples without gamma information as sRGB too.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;

    const bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = hasAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;

    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, (int)png.width, (int)png.height, false);
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        if (! png_image_finish_read (&png, nullptr, pixels.data, pixels.lineStride, nullptr))
            return {};
    }

    if (hasAlpha)
        Premultiply (image);

    return image;
}

//==============================================================================
struct TurboJpegDestroyer
{
    void operator() (void* handle) const { tjDestroy (handle); }
};

bool IsSmaller (const tjscalingfactor& a, const tjscalingfactor& b)
{
    return (long long)a.num * b.denom < (long long)b.num * a.denom;
}

/** The smallest of TurboJPEG's reductions that still gives at least the useful size; no
    reduction when none does or when no useful size is given. */
tjscalingfactor ReductionFor (int width, int height, int smallestUsefulWidth, int smallestUsefulHeight)
{
    tjscalingfactor chosen{ 1, 1 };

    if (smallestUsefulWidth <= 0 && smallestUsefulHeight <= 0)
        return chosen;

    int numFactors = 0;
    const auto* factors = tjGetScalingFactors (&numFactors);

    for (int i = 0; factors != nullptr && i < numFactors; ++i)
    {
        const auto& factor = factors[i];

        if (IsSmaller (factor, chosen) && TJSCALED (width, factor) >= smallestUsefulWidth &&
            TJSCALED (height, factor) >= smallestUsefulHeight)
            chosen = factor;
    }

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

juce::Image DecodeJpeg (const juce::uint8* bytes, size_t numBytes, int smallestUsefulWidth, int smallestUsefulHeight)
{
    const std::unique_ptr<void, TurboJpegDestroyer> decoder (tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;

    if (decoder == nullptr || tjDecompressHeader3 (decoder.get(), bytes, (unsigned long)numBytes, &width, &height,
                                                   &subsampling, &colourSpace) != 0)
        return {};

    if (! SizeIsAcceptable (width, height))
        return {};

    const auto reduction = ReductionFor (width, height, smallestUsefulWidth, smallestUsefulHeight);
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
        return image;
    }

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    if (tjDecompress2 (decoder.get(), bytes, (unsigned long)numBytes, pixels.data, reducedWidth, pixels.lineStride,
                       reducedHeight, TJPF_BGR, flags) != 0)
        return {};

    return image;
}

//==============================================================================
juce::Image DecodeWebp (const juce::uint8* bytes, size_t numBytes)
{
    WebPBitstreamFeatures features;

    if (WebPGetFeatures (bytes, numBytes, &features) != VP8_STATUS_OK || features.has_animation ||
        ! SizeIsAcceptable (features.width, features.height))
        return {};

    const bool hasAlpha = features.has_alpha != 0;
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, features.width, features.height, false);
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto bufferSize = (size_t)pixels.lineStride * (size_t)pixels.height;
        const auto* decoded = hasAlpha
                                  ? WebPDecodeBGRAInto (bytes, numBytes, pixels.data, bufferSize, pixels.lineStride)
                                  : WebPDecodeBGRInto (bytes, numBytes, pixels.data, bufferSize, pixels.lineStride);

        if (decoded == nullptr)
            return {};
    }

    if (hasAlpha)
        Premultiply (image);

    return image;
}

//==============================================================================
/** Reads a GIF's blocks the way JUCE's GIF reader does, as far as the first picture, and says
    whether that reader can be trusted with the file: JUCE allocates the picture at the size its
    image descriptor states, with no limit, and indexes its tables with the stated code size. */
class GifCheck
{
public:
    GifCheck (const juce::uint8* bytesToRead, size_t numBytesToRead) : bytes (bytesToRead), numBytes (numBytesToRead) {}

    bool isSafeToDecode()
    {
        constexpr size_t screenDescriptorEnd = 13;

        if (numBytes < screenDescriptorEnd || ! SizeIsAcceptable (littleEndian16 (6), littleEndian16 (8)))
            return false;

        position = screenDescriptorEnd;
        skipColourTable (bytes[10]);

        while (position < numBytes)
        {
            const auto introducer = bytes[position++];

            if (introducer == ';')
                return false;

            if (introducer == '!')
            {
                if (! skipExtension())
                    return false;

                continue;
            }

            // JUCE's reader passes over any other stray byte.
            if (introducer == ',')
                return imageIsSafeToDecode();
        }

        return false;
    }

private:
    int littleEndian16 (size_t offset) const { return bytes[offset] | (bytes[offset + 1] << 8); }

    void skipColourTable (juce::uint8 flags)
    {
        if ((flags & 0x80) != 0)
            position += 3 * ((size_t)2 << (flags & 7));
    }

    /** A data block's length, or -1 when the file ends inside it; moves past it. */
    int skipDataBlock()
    {
        if (position >= numBytes)
            return -1;

        const auto length = bytes[position++];

        if (numBytes - position < length)
            return -1;

        position += length;
        return length;
    }

    bool skipExtension()
    {
        if (position >= numBytes)
            return false;

        // JUCE's reader takes the first block of a graphic control extension on its own, even an
        // empty one, and then reads blocks up to an empty one.
        const auto label = bytes[position++];

        if (label == 0xf9 && skipDataBlock() < 0)
            return false;

        int length = 0;

        do
            length = skipDataBlock();
        while (length > 0);

        return length == 0;
    }

    bool imageIsSafeToDecode()
    {
        constexpr size_t imageDescriptorSize = 9;

        if (numBytes - std::min (numBytes, position) < imageDescriptorSize ||
            ! SizeIsAcceptable (littleEndian16 (position + 4), littleEndian16 (position + 6)))
            return false;

        const auto flags = bytes[position + 8];
        position += imageDescriptorSize;
        skipColourTable (flags);

        // Codes of the stated size plus one must fit the reader's 12-bit tables and the palette.
        constexpr int smallestCodeSize = 2, largestCodeSize = 8;
        return position < numBytes && bytes[position] >= smallestCodeSize && bytes[position] <= largestCodeSize;
    }

    const juce::uint8* bytes;
    size_t numBytes;
    size_t position = 0;
};

juce::Image DecodeGif (const juce::uint8* bytes, size_t numBytes)
{
    if (! GifCheck (bytes, numBytes).isSafeToDecode())
        return {};

    juce::MemoryInputStream stream (bytes, numBytes, false);
    return juce::GIFImageFormat().decodeImage (stream);
}
} // namespace

juce::Image DecodePicture (const void* data, size_t numBytes, int smallestUsefulWidth, int smallestUsefulHeight)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (bytes == nullptr)
        return {};

    if (StartsWith (bytes, numBytes, "\x89PNG\r\n\x1a\n"))
        return DecodePng (bytes, numBytes);

    if (StartsWith (bytes, numBytes, "\xff\xd8\xff"))
        return DecodeJpeg (bytes, numBytes, smallestUsefulWidth, smallestUsefulHeight);

    if (StartsWith (bytes, numBytes, "GIF87a") || StartsWith (bytes, numBytes, "GIF89a"))
        return DecodeGif (bytes, numBytes);

    if (StartsWith (bytes, numBytes, "RIFF") && StartsWith (bytes, numBytes, "WEBP", 8))
        return DecodeWebp (bytes, numBytes);

    return {};
}
