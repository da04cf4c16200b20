#include "Pictures/PictureDecoding.h"

#include "Pictures/JpegDecoding.h"
#include "Pictures/PictureDecodingSupport.h"
#include "Pictures/PictureReducer.h"

#include <gif_lib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace prismara
{

namespace
{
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
void ReadPngBytes (png_structp png, png_bytep out, size_t length)
{
    if (static_cast<MemorySource*> (png_get_io_ptr (png))->read (out, length) != length)
        png_error (png, "cut off");
}

// A damaged file is refused, not reported.
void PngError (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void PngWarning (png_structp, png_const_charp) {}

/** Owns libpng's reading state. */
struct PngReading
{
    PngReading() : png (png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning))
    {
        if (png != nullptr)
            info = png_create_info_struct (png);
    }

    ~PngReading() { png_destroy_read_struct (&png, &info, nullptr); }

    png_structp png;
    png_infop info = nullptr;
};

// libpng reports an error by a long jump back into the function that armed it. The functions
// below that arm it hold nothing that needs destroying, so the jump skips no destructor.

/** Reads the header, up to the first pixels; false when it is damaged. */
bool ReadPngHeader (png_structp png, png_infop info)
{
    if (setjmp (png_jmpbuf (png)))
        return false;

    png_read_info (png, info);
    return true;
}

/** Asks libpng for 8-bit blue, green, red and alpha rows; false when the header contradicts
    itself. */
bool ChoosePngRows (png_structp png, png_infop info)
{
    if (setjmp (png_jmpbuf (png)))
        return false;

    const auto colourType = png_get_color_type (png, info);
    // Palettes, grey below 8 bits and a transparent colour become 8-bit RGB and alpha.
    png_set_expand (png);

    // Browsers treat 16-bit samples without gamma information as sRGB too: they are only scaled.
    if (png_get_bit_depth (png, info) == 16)
        png_set_scale_16 (png);

    if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb (png);

    png_set_bgr (png);
    png_set_filler (png, 0xff, PNG_FILLER_AFTER);
    // Interlacing is left to the caller, which takes each pass's pixels where they belong
    // instead of keeping the whole picture while the passes fill it.
    png_read_update_info (png, info);
    return true;
}

/** Reads every row, pass by pass when the file is interlaced, into the reducer; false when the
    file is damaged or cut off. */
bool ReadPngRows (png_structp png, png_infop info, juce::uint8* row, PictureReducer& reducer)
{
    if (setjmp (png_jmpbuf (png)))
        return false;

    const auto width = png_get_image_width (png, info);
    const auto height = png_get_image_height (png, info);

    if (png_get_interlace_type (png, info) == PNG_INTERLACE_NONE)
    {
        for (png_uint_32 y = 0; y < height; ++y)
        {
            png_read_row (png, row, nullptr);
            reducer.addPixels ((int)y, 0, 1, row, (int)width);
        }
    }
    else
    {
        constexpr int adam7Passes = 7;

        for (int pass = 0; pass < adam7Passes; ++pass)
        {
            const auto columns = PNG_PASS_COLS (width, pass);
            const auto rows = PNG_PASS_ROWS (height, pass);

            // libpng skips an empty pass too.
            for (png_uint_32 n = 0; columns > 0 && n < rows; ++n)
            {
                png_read_row (png, row, nullptr);
                reducer.addPixels ((int)PNG_ROW_FROM_PASS_ROW (n, pass), (int)PNG_COL_FROM_PASS_COL (0, pass),
                                   1 << PNG_PASS_COL_SHIFT (pass), row, (int)columns);
            }
        }
    }

    png_read_end (png, nullptr);
    return true;
}

DecodedPicture DecodePng (const juce::uint8* bytes, size_t numBytes, int boxWidth, int boxHeight)
{
    PngReading reading;
    MemorySource source{ bytes, numBytes };

    if (reading.info == nullptr)
        return {};

    png_set_read_fn (reading.png, &source, ReadPngBytes);

    if (! ReadPngHeader (reading.png, reading.info))
        return {};

    const auto width = (int)png_get_image_width (reading.png, reading.info);
    const auto height = (int)png_get_image_height (reading.png, reading.info);

    if (const auto refusal = SizeRefusal (width, height))
        return *refusal;

    if (! ChoosePngRows (reading.png, reading.info))
        return {};

    // The rows' colour type: a transparent colour has become an alpha channel, a filler has not.
    const auto hasAlpha = (png_get_color_type (reading.png, reading.info) & PNG_COLOR_MASK_ALPHA) != 0;

    std::vector<juce::uint8> row (png_get_rowbytes (reading.png, reading.info));
    PictureReducer reducer (width, height, PictureReducer::FactorFor (width, height, boxWidth, boxHeight), hasAlpha);

    if (! ReadPngRows (reading.png, reading.info, row.data(), reducer))
        return {};

    return { reducer.finish() };
}

//==============================================================================
/** libwebp decodes a lossy picture a few rows at a time, but keeps a whole plane of a lossless
    one (4 bytes a pixel) or of a lossy one's transparency (up to 2 bytes a pixel) while it
    decodes. Those are accepted only while that plane stays within this, so that no picture
    takes more memory than a photo does. */
constexpr long long maximumWebpPlaneBytes = 32 << 20;

DecodedPicture DecodeWebp (const juce::uint8* bytes, size_t numBytes, int boxWidth, int boxHeight)
{
    WebPDecoderConfig config;

    if (! WebPInitDecoderConfig (&config) || WebPGetFeatures (bytes, numBytes, &config.input) != VP8_STATUS_OK)
        return {};

    const auto& features = config.input;
    const auto pixels = (long long)features.width * features.height;
    constexpr int lossless = 2;
    const auto planeBytesPerPixel = features.format == lossless ? 4 : features.has_alpha ? 2 : 0;

    if (features.has_animation)
        return {};

    if (const auto refusal = SizeRefusal (features.width, features.height))
        return *refusal;

    const auto allowed = WholePictureBytesAllowed (numBytes, maximumWebpPlaneBytes);

    if (planeBytesPerPixel > 0 && pixels * planeBytesPerPixel > allowed)
        return TooLarge (allowed / planeBytesPerPixel);

    const auto factor = PictureReducer::FactorFor (features.width, features.height, boxWidth, boxHeight);
    const bool hasAlpha = features.has_alpha != 0;
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB,
                       PictureReducer::ReducedSize (features.width, factor),
                       PictureReducer::ReducedSize (features.height, factor), false);
    {
        const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);
        config.options.use_scaling = factor > 1;
        config.options.scaled_width = target.width;
        config.options.scaled_height = target.height;
        config.output.colorspace = hasAlpha ? MODE_BGRA : MODE_BGR;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = target.data;
        config.output.u.RGBA.stride = target.lineStride;
        config.output.u.RGBA.size = (size_t)target.lineStride * (size_t)target.height;

        const auto status = WebPDecode (bytes, numBytes, &config);
        WebPFreeDecBuffer (&config.output);

        if (status != VP8_STATUS_OK)
            return {};
    }

    if (hasAlpha)
        Premultiply (image);

    return { image };
}

//==============================================================================
int ReadGifBytes (GifFileType* gif, GifByteType* out, int length)
{
    return (int)static_cast<MemorySource*> (gif->UserData)->read (out, (size_t)std::max (length, 0));
}

struct GifCloser
{
    void operator() (GifFileType* gif) const { DGifCloseFile (gif, nullptr); }
};

using GifFile = std::unique_ptr<GifFileType, GifCloser>;

/** Blue, green, red and alpha for every colour index; entries that no colour table fills stay
    opaque black. */
using GifPalette = std::array<std::array<juce::uint8, 4>, 256>;

GifPalette PaletteOf (const ColorMapObject* colours, int transparentIndex)
{
    GifPalette palette;
    palette.fill ({ 0, 0, 0, 255 });

    for (int i = 0; colours != nullptr && i < std::min (colours->ColorCount, 256); ++i)
        palette[(size_t)i] = { colours->Colors[i].Blue, colours->Colors[i].Green, colours->Colors[i].Red, 255 };

    if (transparentIndex >= 0 && transparentIndex < 256)
        palette[(size_t)transparentIndex] = { 0, 0, 0, 0 };

    return palette;
}

/** The row that the n-th row of an interlaced picture goes to: every eighth row from 0, then
    every eighth from 4, every fourth from 2, every second from 1. */
int InterlacedGifRow (int n, int height)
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

/** Reads the picture whose descriptor comes next, line by line into the reducer. */
DecodedPicture ReadGifPicture (GifFileType* gif, int transparentIndex, int boxWidth, int boxHeight)
{
    if (DGifGetImageDesc (gif) == GIF_ERROR)
        return {};

    const auto& descriptor = gif->Image;
    const auto width = descriptor.Width;
    const auto height = descriptor.Height;

    if (const auto refusal = SizeRefusal (width, height))
        return *refusal;

    const auto palette =
        PaletteOf (descriptor.ColorMap != nullptr ? descriptor.ColorMap : gif->SColorMap, transparentIndex);
    PictureReducer reducer (width, height, PictureReducer::FactorFor (width, height, boxWidth, boxHeight),
                            transparentIndex >= 0);
    std::vector<GifPixelType> indices ((size_t)width);
    std::vector<juce::uint8> row ((size_t)width * 4);

    for (int n = 0; n < height; ++n)
    {
        if (DGifGetLine (gif, indices.data(), width) == GIF_ERROR)
            return {};

        for (size_t x = 0; x < indices.size(); ++x)
            std::memcpy (row.data() + 4 * x, palette[indices[x]].data(), 4);

        reducer.addPixels (descriptor.Interlace ? InterlacedGifRow (n, height) : n, 0, 1, row.data(), width);
    }

    return { reducer.finish() };
}

/** Reads the first picture of a GIF with giflib, after the extensions before it. JUCE's own GIF
    reader trusted the file (it allocated whatever size the image descriptor stated, and a
    crafted code table sent it round a cycle until it wrote past its stack); giflib checks
    every code, and the sizes are checked here before anything is allocated for them. */
DecodedPicture DecodeGif (const juce::uint8* bytes, size_t numBytes, int boxWidth, int boxHeight)
{
    constexpr size_t screenDescriptorEnd = 13;
    const auto littleEndian16 = [bytes] (size_t offset) { return bytes[offset] | (bytes[offset + 1] << 8); };

    if (numBytes < screenDescriptorEnd)
        return {};

    if (const auto refusal = SizeRefusal (littleEndian16 (6), littleEndian16 (8)))
        return *refusal;

    MemorySource source{ bytes, numBytes };
    const GifFile gif (DGifOpen (&source, ReadGifBytes, nullptr));
    int transparentIndex = -1;

    for (GifRecordType record; gif != nullptr && DGifGetRecordType (gif.get(), &record) != GIF_ERROR;)
    {
        if (record == IMAGE_DESC_RECORD_TYPE)
            return ReadGifPicture (gif.get(), transparentIndex, boxWidth, boxHeight);

        // Anything but an extension before the first picture, the trailer included, leaves
        // nothing to show.
        if (record != EXTENSION_RECORD_TYPE)
            return {};

        int function = 0;
        GifByteType* block = nullptr;

        if (DGifGetExtension (gif.get(), &function, &block) == GIF_ERROR)
            return {};

        // A block's first byte is its length.
        GraphicsControlBlock control;

        if (function == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
            DGifExtensionToGCB (block[0], block + 1, &control) == GIF_OK)
            transparentIndex = control.TransparentColor;

        while (block != nullptr)
            if (DGifGetExtensionNext (gif.get(), &block) == GIF_ERROR)
                return {};
    }

    return {};
}
} // namespace

DecodedPicture DecodePicture (const void* data, size_t numBytes, int boxWidth, int boxHeight)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (bytes == nullptr)
        return {};

    if (StartsWith (bytes, numBytes, "\x89PNG\r\n\x1a\n"))
        return DecodePng (bytes, numBytes, boxWidth, boxHeight);

    if (StartsWith (bytes, numBytes, "\xff\xd8\xff"))
        return DecodeJpeg (bytes, numBytes, boxWidth, boxHeight);

    if (StartsWith (bytes, numBytes, "GIF87a") || StartsWith (bytes, numBytes, "GIF89a"))
        return DecodeGif (bytes, numBytes, boxWidth, boxHeight);

    if (StartsWith (bytes, numBytes, "RIFF") && StartsWith (bytes, numBytes, "WEBP", 8))
        return DecodeWebp (bytes, numBytes, boxWidth, boxHeight);

    return {};
}

} // namespace prismara
