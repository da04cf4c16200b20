/*
 * Encodes a picture in the chosen format and writes it to a file. PNG goes straight from JUCE to
 * the file; the other formats are first converted to RGB, and JPEG, WebP and GIF encoders read
 * those pixels through one shared view. They build the whole file in memory before WriteBytes puts
 * it in place of the old contents.
 */
#include "PictureFiles.h"

#include <gif_lib.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <cstring>
#include <vector>

namespace prismara
{

namespace
{
void WriteBytes (const void* data, size_t size, const juce::File& file)
{
    file.replaceWithData (data, size);
}

void WriteJpeg (const juce::Image::BitmapData& pixels, PictureFileFormat format, const juce::File& file)
{
    // Every format but plain jpeg is progressive, and the two without a named subsampling share
    // 4:2:0.
    const auto progressive = format != PictureFileFormat::jpeg;
    const auto subsampling = format == PictureFileFormat::progressiveJpeg422   ? TJSAMP_422
                             : format == PictureFileFormat::progressiveJpeg444 ? TJSAMP_444
                                                                               : TJSAMP_420;
    auto* compressor = tjInitCompress();
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    // With a null buffer TurboJPEG allocates the output itself, so tjFree must release it, after
    // the bytes are written. The line stride is passed because rows may be padded.
    tjCompress2 (compressor, pixels.data, pixels.width, pixels.lineStride, pixels.height, TJPF_BGR, &encoded, &size,
                 subsampling, 90, progressive ? TJFLAG_PROGRESSIVE : 0);
    WriteBytes (encoded, size, file);
    tjFree (encoded);
    tjDestroy (compressor);
}

void WriteWebp (const juce::Image::BitmapData& pixels, PictureFileFormat format, const juce::File& file)
{
    uint8_t* encoded = nullptr;
    size_t size = 0;

    if (format == PictureFileFormat::losslessWebp)
        size = WebPEncodeLosslessBGR (pixels.data, pixels.width, pixels.height, pixels.lineStride, &encoded);
    else if (format == PictureFileFormat::webp)
        size = WebPEncodeBGR (pixels.data, pixels.width, pixels.height, pixels.lineStride, 90, &encoded);
    else
    {
        // The transparent form needs a fourth byte per pixel, so the pixels are repacked without
        // row padding: the stride is exactly four times the width.
        std::vector<uint8_t> bgra ((size_t)pixels.width * (size_t)pixels.height * 4);

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                auto* out = bgra.data() + 4 * ((size_t)y * (size_t)pixels.width + (size_t)x);
                std::memcpy (out, pixels.getPixelPointer (x, y), 3);
                // The same partial opacity everywhere, 200 of 255.
                out[3] = 200;
            }

        size = WebPEncodeBGRA (bgra.data(), pixels.width, pixels.height, pixels.width * 4, 90, &encoded);
    }

    WriteBytes (encoded, size, file);
    WebPFree (encoded);
}

void WriteGif (const juce::Image::BitmapData& pixels, const juce::File& file)
{
    std::vector<GifColorType> colours;

    // A cube of six levels per channel, 0 to 255 in steps of 51. Blue varies fastest, so a
    // colour's index is 36r + 6g + b, which the pixel loop relies on.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colours.push_back ({ (GifByteType)(r * 51), (GifByteType)(g * 51), (GifByteType)(b * 51) });

    // The 216 colours are filled up with black to 256, as a GIF colour table's size is a power of
    // two.
    colours.resize (256, { 0, 0, 0 });
    juce::MemoryOutputStream out;
    // giflib hands its output to this callback and takes a count other than the length as a failed
    // write.
    auto* gif = EGifOpen (
        &out,
        [] (GifFileType* g, const GifByteType* data, int length)
        { return static_cast<juce::MemoryOutputStream*> (g->UserData)->write (data, (size_t)length) ? length : 0; },
        nullptr);
    auto* palette = GifMakeMapObject (256, colours.data());
    EGifPutScreenDesc (gif, pixels.width, pixels.height, 8, 0, palette);
    EGifPutImageDesc (gif, 0, 0, pixels.width, pixels.height, false, nullptr);
    std::vector<GifPixelType> row ((size_t)pixels.width);
    // Rounds to the nearest level: 25 gives 0, 26 gives 1 and 255 gives 5. Thus red 255, green
    // 128, blue 0 becomes 36 * 5 + 6 * 3 + 0 = 198.
    const auto level = [] (juce::uint8 value) { return (value + 25) / 51; };

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            row[(size_t)x] =
                (GifPixelType)(36 * level (colour.getRed()) + 6 * level (colour.getGreen()) + level (colour.getBlue()));
        }

        EGifPutLine (gif, row.data(), pixels.width);
    }

    // Closing writes the GIF's trailer through the callback, so the stream is complete only after
    // this.
    EGifCloseFile (gif, nullptr);
    GifFreeMapObject (palette);
    WriteBytes (out.getData(), out.getDataSize(), file);
}
} // namespace

void WritePictureFile (const juce::Image& picture, PictureFileFormat format, const juce::File& file)
{
    if (format == PictureFileFormat::png)
    {
        // A FileOutputStream appends to an existing file, so the old one has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
        return;
    }

    const juce::Image rgb = picture.convertedToFormat (juce::Image::RGB);
    // Points into the pixels of rgb, which must outlive it.
    const juce::Image::BitmapData pixels (rgb, juce::Image::BitmapData::readOnly);

    switch (format)
    {
    case PictureFileFormat::jpeg:
    case PictureFileFormat::progressiveJpeg:
    case PictureFileFormat::progressiveJpeg422:
    case PictureFileFormat::progressiveJpeg444:
        return WriteJpeg (pixels, format, file);
    case PictureFileFormat::gif:
        return WriteGif (pixels, file);
    case PictureFileFormat::webp:
    case PictureFileFormat::losslessWebp:
    case PictureFileFormat::transparentWebp:
        return WriteWebp (pixels, format, file);
    case PictureFileFormat::png:
        break;
    }
}

} // namespace prismara
