#include "Pictures/PictureDecoding.h"

#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <array>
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
/** Reads the first picture of a GIF. JUCE's GIF reader trusts the file: it allocates whatever
    size the image descriptor states, and a crafted code table sends it round a cycle that writes
    past the end of its stack. Here every size and every code is checked before it is used. */
class GifReader
{
public:
    GifReader (const juce::uint8* bytesToRead, size_t numBytesToRead) : bytes (bytesToRead), numBytes (numBytesToRead)
    {
        // Entries that no colour table fills stay opaque black.
        palette.fill (juce::PixelARGB (255, 0, 0, 0));
    }

    juce::Image read()
    {
        constexpr size_t screenDescriptorEnd = 13;

        if (numBytes < screenDescriptorEnd || ! SizeIsAcceptable (littleEndian16 (6), littleEndian16 (8)))
            return {};

        position = screenDescriptorEnd;

        if (! readColourTable (bytes[10], palette))
            return {};

        int transparentIndex = -1;

        while (position < numBytes)
        {
            const auto introducer = bytes[position++];

            if (introducer == ',')
                return readImage (transparentIndex);

            // Anything but an extension before the first picture, the trailer included, leaves
            // nothing to show.
            if (introducer != '!' || ! readExtension (transparentIndex))
                return {};
        }

        return {};
    }

private:
    using Palette = std::array<juce::PixelARGB, 256>;

    int littleEndian16 (size_t offset) const { return bytes[offset] | (bytes[offset + 1] << 8); }

    size_t bytesLeft() const { return numBytes - position; }

    bool readColourTable (juce::uint8 flags, Palette& colours)
    {
        if ((flags & 0x80) == 0)
            return true;

        const auto count = (size_t)2 << (flags & 7);

        if (bytesLeft() < 3 * count)
            return false;

        for (size_t i = 0; i < count; ++i, position += 3)
            colours[i] = juce::PixelARGB (255, bytes[position], bytes[position + 1], bytes[position + 2]);

        return true;
    }

    /** Reads data sub-blocks up to the empty one that ends them, keeping their contents when
        asked; false when the file ends first. */
    bool readSubBlocks (std::vector<juce::uint8>* contents)
    {
        while (position < numBytes)
        {
            const size_t length = bytes[position++];

            if (length == 0)
                return true;

            if (bytesLeft() < length)
                return false;

            if (contents != nullptr)
                contents->insert (contents->end(), bytes + position, bytes + position + length);

            position += length;
        }

        return false;
    }

    bool readExtension (int& transparentIndex)
    {
        if (position >= numBytes)
            return false;

        constexpr juce::uint8 graphicControl = 0xf9;
        const auto label = bytes[position++];

        // A graphic control block: its length (4), flags, delay (2 bytes), transparent colour.
        if (label == graphicControl && bytesLeft() >= 5 && bytes[position] >= 4 && (bytes[position + 1] & 1) != 0)
            transparentIndex = bytes[position + 4];

        return readSubBlocks (nullptr);
    }

    juce::Image readImage (int transparentIndex)
    {
        constexpr size_t imageDescriptorSize = 9;

        if (bytesLeft() < imageDescriptorSize)
            return {};

        const auto width = littleEndian16 (position + 4);
        const auto height = littleEndian16 (position + 6);
        const auto flags = bytes[position + 8];
        position += imageDescriptorSize;

        auto colours = palette;

        if (! SizeIsAcceptable (width, height) || ! readColourTable (flags, colours) || position >= numBytes)
            return {};

        const int minimumCodeSize = bytes[position++];
        constexpr int smallestCodeSize = 2, largestCodeSize = 8;

        if (minimumCodeSize < smallestCodeSize || minimumCodeSize > largestCodeSize)
            return {};

        // A file that ends without the closing empty block is still read as far as it goes.
        std::vector<juce::uint8> codes;
        readSubBlocks (&codes);

        if (transparentIndex >= 0)
            colours[(size_t)transparentIndex] = juce::PixelARGB (0, 0, 0, 0);

        juce::Image image (transparentIndex >= 0 ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
        const bool interlaced = (flags & 0x40) != 0;

        if (! decodeCodes (codes, minimumCodeSize, colours, interlaced, image))
            return {};

        return image;
    }

    /** The row that the n-th row of an interlaced picture goes to: every eighth row from 0,
        then every eighth from 4, every fourth from 2, every second from 1. */
    static int InterlacedRow (int n, int height)
    {
        constexpr int starts[] = { 0, 4, 2, 1 };
        constexpr int steps[] = { 8, 8, 4, 2 };

        for (int pass = 0; pass < 4; ++pass)
        {
            const auto rows = height > starts[pass] ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;

            if (n < rows)
                return starts[pass] + n * steps[pass];

            n -= rows;
        }

        return height - 1;
    }

    /** Decodes the LZW codes into the picture; false when a code is one the encoder cannot have
        written or the codes end before the picture is full. */
    static bool decodeCodes (const std::vector<juce::uint8>& codes, int minimumCodeSize, const Palette& colours,
                             bool interlaced, juce::Image& image)
    {
        constexpr int tableSize = 4096, largestCodeSize = 12;
        std::vector<juce::uint16> prefix (tableSize);
        std::vector<juce::uint8> suffix (tableSize), first (tableSize), string (tableSize);

        const int clear = 1 << minimumCodeSize;
        const int end = clear + 1;

        for (int code = 0; code < clear; ++code)
            suffix[(size_t)code] = first[(size_t)code] = (juce::uint8)code;

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const bool hasAlpha = pixels.pixelFormat == juce::Image::ARGB;
        int x = 0, rowsDone = 0;
        auto* pixel = pixels.getLinePointer (0);

        const auto put = [&] (juce::uint8 index)
        {
            if (hasAlpha)
                reinterpret_cast<juce::PixelARGB*> (pixel)->set (colours[index]);
            else
                reinterpret_cast<juce::PixelRGB*> (pixel)->set (colours[index]);

            pixel += pixels.pixelStride;

            if (++x == pixels.width)
            {
                x = 0;

                if (++rowsDone < pixels.height)
                    pixel = pixels.getLinePointer (interlaced ? InterlacedRow (rowsDone, pixels.height) : rowsDone);
            }
        };

        // Writes a code's string, which the table holds backwards, until the picture is full.
        const auto write = [&] (int code)
        {
            size_t length = 0;

            // Every entry's prefix is an earlier entry, so this walk ends within the table.
            for (; code >= clear; code = prefix[(size_t)code])
                string[length++] = suffix[(size_t)code];

            string[length++] = (juce::uint8)code;

            while (length > 0 && rowsDone < pixels.height)
                put (string[--length]);
        };

        const auto totalBits = codes.size() * 8;
        size_t bitPosition = 0;
        int codeSize = minimumCodeSize + 1;
        int next = clear + 2;
        int previous = -1;

        while (rowsDone < pixels.height && bitPosition + (size_t)codeSize <= totalBits)
        {
            int code = 0;

            for (int bit = 0; bit < codeSize; ++bit, ++bitPosition)
                code |= ((codes[bitPosition / 8] >> (bitPosition % 8)) & 1) << bit;

            if (code == clear)
            {
                codeSize = minimumCodeSize + 1;
                next = clear + 2;
                previous = -1;
                continue;
            }

            if (code == end)
                break;

            if (previous < 0)
            {
                if (code > clear)
                    return false;
            }
            else
            {
                // A code may only name an entry already made or the one being made now.
                if (code > next)
                    return false;

                if (next < tableSize)
                {
                    prefix[(size_t)next] = (juce::uint16)previous;
                    suffix[(size_t)next] = first[(size_t)(code == next ? previous : code)];
                    first[(size_t)next] = first[(size_t)previous];
                    ++next;

                    if (next == (1 << codeSize) && codeSize < largestCodeSize)
                        ++codeSize;
                }
            }

            write (code);
            previous = code;
        }

        return rowsDone == pixels.height;
    }

    const juce::uint8* bytes;
    size_t numBytes;
    size_t position = 0;
    Palette palette;
};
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
        return GifReader (bytes, numBytes).read();

    if (StartsWith (bytes, numBytes, "RIFF") && StartsWith (bytes, numBytes, "WEBP", 8))
        return DecodeWebp (bytes, numBytes);

    return {};
}
