#include "Pictures/PictureDecoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

// Written at build time by make-test-pictures.sh: each picture with ImageMagick's own reading of
// it as straight RGBA beside it.
const juce::File testPictures{ PRISMARA_TEST_PICTURES };

Bytes FileBytes (const juce::String& name)
{
    juce::MemoryBlock block;
    testPictures.getChildFile (name).loadFileAsData (block);
    const auto* data = static_cast<const juce::uint8*> (block.getData());
    return Bytes (data, data + block.getSize());
}

juce::Image Decode (const Bytes& bytes, int smallestUsefulWidth = 0, int smallestUsefulHeight = 0)
{
    return DecodePicture (bytes.data(), bytes.size(), smallestUsefulWidth, smallestUsefulHeight);
}

/** A pixel as JUCE draws it, premultiplied, whatever the image's format. */
juce::PixelARGB PixelAt (const juce::Image::BitmapData& pixels, int x, int y)
{
    const auto* pixel = pixels.getPixelPointer (x, y);

    if (pixels.pixelFormat == juce::Image::ARGB)
        return *reinterpret_cast<const juce::PixelARGB*> (pixel);

    const auto* rgb = reinterpret_cast<const juce::PixelRGB*> (pixel);
    return juce::PixelARGB (255, rgb->getRed(), rgb->getGreen(), rgb->getBlue());
}

/** The largest difference in any channel, premultiplied, between the decoded picture and a
    straight 8-bit RGBA reading of the same size. */
int LargestDifference (const juce::Image& decoded, const Bytes& rgba)
{
    const juce::Image::BitmapData pixels (decoded, juce::Image::BitmapData::readOnly);
    int largest = 0;

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto* reference = rgba.data() + 4 * ((size_t)y * (size_t)pixels.width + (size_t)x);
            juce::PixelARGB expected (reference[3], reference[0], reference[1], reference[2]);
            expected.premultiply();
            const auto actual = PixelAt (pixels, x, y);

            for (const auto& [a, b] :
                 { std::pair{ actual.getAlpha(), expected.getAlpha() }, std::pair{ actual.getRed(), expected.getRed() },
                   std::pair{ actual.getGreen(), expected.getGreen() },
                   std::pair{ actual.getBlue(), expected.getBlue() } })
                largest = std::max (largest, std::abs ((int)a - (int)b));
        }

    return largest;
}

//==============================================================================
struct PictureCase
{
    const char* file;
    bool hasAlpha;
    int tolerance; // the largest channel difference allowed against ImageMagick's reading
};

void PrintTo (const PictureCase& c, std::ostream* os)
{
    *os << c.file;
}

class RealPictures : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P (RealPictures, DecodeToThePixelsImageMagickReads)
{
    const auto& c = GetParam();
    const auto bytes = FileBytes (c.file);
    const auto reference = FileBytes (juce::String (c.file) + ".rgba");
    ASSERT_FALSE (bytes.empty());
    ASSERT_EQ (reference.size(), 97u * 61u * 4u);

    const auto picture = Decode (bytes);

    ASSERT_TRUE (picture.isValid());
    ASSERT_EQ (picture.getWidth(), 97);
    ASSERT_EQ (picture.getHeight(), 61);
    EXPECT_EQ (picture.getFormat(), c.hasAlpha ? juce::Image::ARGB : juce::Image::RGB);
    EXPECT_LE (LargestDifference (picture, reference), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P (
    Formats, RealPictures,
    ::testing::Values (PictureCase{ "jpeg-baseline.jpg", false, 1 }, PictureCase{ "jpeg-progressive.jpg", false, 1 },
                       PictureCase{ "jpeg-grey.jpg", false, 1 }, PictureCase{ "jpeg-cmyk.jpg", false, 2 },
                       PictureCase{ "png-rgb.png", false, 0 }, PictureCase{ "png-alpha.png", true, 0 },
                       PictureCase{ "png-palette.png", false, 0 }, PictureCase{ "png-palette-alpha.png", true, 0 },
                       PictureCase{ "png-16bit.png", false, 1 }, PictureCase{ "png-16bit-alpha.png", true, 1 },
                       PictureCase{ "png-grey.png", false, 0 }, PictureCase{ "png-interlaced.png", false, 0 },
                       PictureCase{ "gif-opaque.gif", false, 0 }, PictureCase{ "gif-transparent.gif", true, 0 },
                       PictureCase{ "gif-interlaced.gif", false, 0 }, PictureCase{ "webp-lossy.webp", false, 1 },
                       PictureCase{ "webp-lossy-alpha.webp", true, 1 }, PictureCase{ "webp-lossless.webp", false, 0 },
                       PictureCase{ "webp-lossless-alpha.webp", true, 0 }),
    [] (const ::testing::TestParamInfo<PictureCase>& info)
    { return juce::File::createLegalFileName (info.param.file).replaceCharacters ("-.", "__").toStdString(); });

//==============================================================================
Bytes FirstHalf (Bytes bytes)
{
    bytes.resize (bytes.size() / 2);
    return bytes;
}

void AppendBigEndian (Bytes& bytes, juce::uint32 value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes.push_back ((juce::uint8) (value >> shift));
}

void AppendLittleEndian (Bytes& bytes, juce::uint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back ((juce::uint8) (value >> (8 * i)));
}

juce::uint32 Crc32 (const juce::uint8* data, size_t size)
{
    juce::uint32 crc = 0xffffffff;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }

    return ~crc;
}

/** A real PNG whose header states another size, with the header's checksum made right. */
Bytes PngClaiming (juce::uint32 width, juce::uint32 height)
{
    auto bytes = FileBytes ("png-rgb.png");
    constexpr size_t ihdrType = 12, ihdrData = 16, ihdrCrc = 29;

    for (int i = 0; i < 4; ++i)
    {
        bytes[ihdrData + (size_t)i] = (juce::uint8) (width >> (24 - 8 * i));
        bytes[ihdrData + 4 + (size_t)i] = (juce::uint8) (height >> (24 - 8 * i));
    }

    const auto crc = Crc32 (bytes.data() + ihdrType, ihdrCrc - ihdrType);

    for (int i = 0; i < 4; ++i)
        bytes[ihdrCrc + (size_t)i] = (juce::uint8) (crc >> (24 - 8 * i));

    return bytes;
}

/** A real lossless WebP whose header states 16384 x 16384, the most the format can. */
Bytes WebpClaimingLargestSize()
{
    auto bytes = FileBytes ("webp-lossless.webp");
    constexpr size_t sizeBits = 21; // after the RIFF and VP8L chunk headers and the signature byte

    // Width - 1 and height - 1 in 14 bits each, all ones.
    bytes[sizeBits] = bytes[sizeBits + 1] = bytes[sizeBits + 2] = 0xff;
    bytes[sizeBits + 3] |= 0x0f;
    return bytes;
}

/** A RIFF chunk: its name, its length and its contents, padded to an even length. */
void AppendChunk (Bytes& bytes, const char* name, const Bytes& contents)
{
    bytes.insert (bytes.end(), name, name + 4);
    AppendLittleEndian (bytes, (juce::uint32)contents.size(), 4);
    bytes.insert (bytes.end(), contents.begin(), contents.end());

    if (contents.size() % 2 != 0)
        bytes.push_back (0);
}

/** An animated WebP of two frames, each the lossy test picture. */
Bytes AnimatedWebp()
{
    const auto still = FileBytes ("webp-lossy.webp");
    const Bytes frameChunk (still.begin() + 12, still.end()); // after "RIFF", the length and "WEBP"
    const auto append24 = [] (Bytes& bytes, int value) { AppendLittleEndian (bytes, (juce::uint32)value, 3); };

    Bytes header{ 0x02, 0, 0, 0 }; // the animation flag
    append24 (header, 97 - 1);
    append24 (header, 61 - 1);

    Bytes frame;
    append24 (frame, 0);
    append24 (frame, 0);
    append24 (frame, 97 - 1);
    append24 (frame, 61 - 1);
    append24 (frame, 100); // milliseconds
    frame.push_back (0);
    frame.insert (frame.end(), frameChunk.begin(), frameChunk.end());

    Bytes body{ 'W', 'E', 'B', 'P' };
    AppendChunk (body, "VP8X", header);
    AppendChunk (body, "ANIM", { 0, 0, 0, 0, 0, 0 });
    AppendChunk (body, "ANMF", frame);
    AppendChunk (body, "ANMF", frame);

    Bytes bytes{ 'R', 'I', 'F', 'F' };
    AppendLittleEndian (bytes, (juce::uint32)body.size(), 4);
    bytes.insert (bytes.end(), body.begin(), body.end());
    return bytes;
}

/** A greyscale baseline JPEG stating the given size, whose every 8 x 8 block is flat mid-grey:
    one quantisation table, one-code Huffman tables and two zero bits per block. Without its
    blocks it is the header of a picture bomb, 140 bytes long. */
Bytes FlatGreyJpeg (int width, int height, bool withBlocks = true)
{
    Bytes bytes{ 0xff, 0xd8 };

    const auto segment = [&bytes] (juce::uint8 marker, const Bytes& contents)
    {
        bytes.push_back (0xff);
        bytes.push_back (marker);
        AppendBigEndian (bytes, (juce::uint32)contents.size() + 2, 2);
        bytes.insert (bytes.end(), contents.begin(), contents.end());
    };

    Bytes quantisation (65, 1);
    quantisation[0] = 0;
    segment (0xdb, quantisation);

    Bytes frame{ 8 };
    AppendBigEndian (frame, (juce::uint32)height, 2);
    AppendBigEndian (frame, (juce::uint32)width, 2);
    frame.insert (frame.end(), { 1, 1, 0x11, 0 });
    segment (0xc0, frame);

    // Each table has a single one-bit code for symbol 0: no DC change, and end of block.
    for (const juce::uint8 tableClassAndId : { 0x00, 0x10 })
    {
        Bytes table{ tableClassAndId, 1 };
        table.resize (17, 0);
        table.push_back (0);
        segment (0xc4, table);
    }

    segment (0xda, { 1, 1, 0x00, 0, 63, 0 });

    if (withBlocks)
    {
        const auto blocks = (size_t)((width + 7) / 8) * (size_t)((height + 7) / 8);
        bytes.resize (bytes.size() + (2 * blocks + 7) / 8, 0);
    }

    bytes.insert (bytes.end(), { 0xff, 0xd9 });
    return bytes;
}

/** A GIF with a one-pixel image whose screen and image descriptor state the given sizes. */
Bytes GifStating (int screenWidth, int screenHeight, int imageWidth, int imageHeight, juce::uint8 codeSize = 2)
{
    Bytes bytes{ 'G', 'I', 'F', '8', '9', 'a' };
    AppendLittleEndian (bytes, (juce::uint32)screenWidth, 2);
    AppendLittleEndian (bytes, (juce::uint32)screenHeight, 2);
    bytes.insert (bytes.end(), { 0, 0, 0, ',', 0, 0, 0, 0 });
    AppendLittleEndian (bytes, (juce::uint32)imageWidth, 2);
    AppendLittleEndian (bytes, (juce::uint32)imageHeight, 2);
    // No colour table; the codes clear, 0, end in three bits each; the trailer.
    bytes.insert (bytes.end(), { 0, codeSize, 2, 0x44, 0x01, 0, ';' });
    return bytes;
}

/** A 64 x 64 GIF whose codes, nine bits each, make two table entries each other's prefix and
    then use one of them. A reader that follows the table without checking the codes goes round
    that cycle for ever (JUCE's wrote past the end of its stack until it crashed). */
Bytes GifWithCyclicCodes()
{
    Bytes bytes{ 'G', 'I', 'F', '8', '9', 'a', 64, 0, 64, 0, 0x87, 0, 0 };
    bytes.resize (bytes.size() + 256 * 3, 0);
    bytes.insert (bytes.end(), { ',', 0, 0, 0, 0, 64, 0, 64, 0, 0, 8 });

    // 0; 300, beyond the table; 259, the entry being made, whose prefix is then 300; literals up
    // to entry 299; 259 again; 0, which makes 259 the prefix of 300; then 259, the cycle.
    std::vector<int> codes{ 0, 300, 259 };
    codes.insert (codes.end(), 299 - 260, 0);
    codes.insert (codes.end(), { 259, 0, 259 });

    Bytes packed;
    juce::uint32 bits = 0;
    int bitCount = 0;

    for (const auto code : codes)
    {
        bits |= (juce::uint32)code << bitCount;

        for (bitCount += 9; bitCount >= 8; bitCount -= 8, bits >>= 8)
            packed.push_back ((juce::uint8) (bits & 0xff));
    }

    packed.push_back ((juce::uint8)bits);
    bytes.push_back ((juce::uint8)packed.size());
    bytes.insert (bytes.end(), packed.begin(), packed.end());
    bytes.insert (bytes.end(), { 0, ';' });
    return bytes;
}

Bytes TextBytes (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

Bytes RandomBytes (size_t size)
{
    juce::Random random (1215);
    Bytes bytes (size);

    for (auto& byte : bytes)
        byte = (juce::uint8)random.nextInt (256);

    return bytes;
}

struct RefusalCase
{
    const char* name;
    Bytes (*bytes)();
};

void PrintTo (const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class Refusals : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P (Refusals, GiveANullImage)
{
    const auto bytes = GetParam().bytes();
    EXPECT_FALSE (Decode (bytes).isValid());
    EXPECT_FALSE (Decode (bytes, 640, 480).isValid());
}

INSTANTIATE_TEST_SUITE_P (
    BadBytes, Refusals,
    ::testing::Values (
        RefusalCase{ "Nothing", [] { return Bytes(); } },
        RefusalCase{ "HtmlPage",
                     []
                     {
                         return TextBytes ("<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
                                           "<body><img src=\"cat.jpg\"></body></html>\n");
                     } },
        RefusalCase{ "RandomBytes", [] { return RandomBytes (4096); } },
        RefusalCase{ "PngSignatureOnly", [] { return FirstHalf (FirstHalf (FirstHalf (FileBytes ("png-rgb.png")))); } },
        RefusalCase{ "TruncatedPng", [] { return FirstHalf (FileBytes ("png-rgb.png")); } },
        RefusalCase{ "TruncatedInterlacedPng", [] { return FirstHalf (FileBytes ("png-interlaced.png")); } },
        RefusalCase{ "TruncatedJpeg", [] { return FirstHalf (FileBytes ("jpeg-baseline.jpg")); } },
        RefusalCase{ "TruncatedProgressiveJpeg", [] { return FirstHalf (FileBytes ("jpeg-progressive.jpg")); } },
        RefusalCase{ "TruncatedWebp", [] { return FirstHalf (FileBytes ("webp-lossy.webp")); } },
        RefusalCase{ "PngWithDamagedData",
                     []
                     {
                         auto bytes = FileBytes ("png-rgb.png");
                         std::fill (bytes.begin() + 200, bytes.begin() + 264, (juce::uint8)0x5a);
                         return bytes;
                     } },
        RefusalCase{ "JpegHeaderWithoutData", [] { return FlatGreyJpeg (64, 64, false); } },
        RefusalCase{ "AnimatedWebp", [] { return AnimatedWebp(); } },
        RefusalCase{ "JpegClaiming65500Square", [] { return FlatGreyJpeg (65500, 65500, false); } },
        RefusalCase{ "GifClaiming65535Square", [] { return GifStating (65535, 65535, 65535, 65535); } },
        RefusalCase{ "GifImageLargerThanItsScreen", [] { return GifStating (1, 1, 65535, 65535); } },
        RefusalCase{ "GifOfZeroWidth", [] { return GifStating (0, 1, 0, 1); } },
        RefusalCase{ "GifWithCyclicCodes", [] { return GifWithCyclicCodes(); } },
        RefusalCase{ "TruncatedGif", [] { return FirstHalf (FileBytes ("gif-opaque.gif")); } },
        RefusalCase{ "GifCodeSizeBeyondItsTables", [] { return GifStating (1, 1, 1, 1, 12); } },
        RefusalCase{ "PngClaiming60000Square", [] { return PngClaiming (60000, 60000); } },
        RefusalCase{ "WebpClaiming16384Square", [] { return WebpClaimingLargestSize(); } }),
    [] (const ::testing::TestParamInfo<RefusalCase>& info) { return std::string (info.param.name); });

TEST (PictureDecoding, HandMadePicturesAreReadSoTheirRefusalsAreForTheirSize)
{
    const auto gif = Decode (GifStating (1, 1, 1, 1));
    ASSERT_TRUE (gif.isValid());
    EXPECT_EQ (gif.getWidth(), 1);

    const auto jpeg = Decode (FlatGreyJpeg (64, 48));
    ASSERT_TRUE (jpeg.isValid());
    EXPECT_EQ (jpeg.getBounds(), juce::Rectangle<int> (64, 48));
    EXPECT_EQ (jpeg.getPixelAt (40, 30), juce::Colour (128, 128, 128));

    const auto png = Decode (PngClaiming (97, 61));
    EXPECT_TRUE (png.isValid());
}

TEST (PictureDecoding, AJpegOfTheLargestSizeIsReadAndOnePixelMoreIsRefused)
{
    // 8000 x 8000 is exactly the limit.
    const auto largest = Decode (FlatGreyJpeg (8000, 8000), 640, 480);
    ASSERT_TRUE (largest.isValid());
    EXPECT_EQ (largest.getBounds(), juce::Rectangle<int> (1000, 1000));
    EXPECT_EQ (largest.getPixelAt (999, 999), juce::Colour (128, 128, 128));

    EXPECT_FALSE (Decode (FlatGreyJpeg (8001, 8000), 640, 480).isValid());
}

//==============================================================================
/** A JPEG of four flat quarters: red, green, blue and white. */
Bytes QuartersJpeg (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    {
        juce::Graphics g (picture);
        const auto area = picture.getBounds();
        const auto top = area.withHeight (height / 2);
        const auto bottom = area.withTop (height / 2);
        g.setColour (juce::Colours::red);
        g.fillRect (top.withWidth (width / 2));
        g.setColour (juce::Colour (0, 255, 0));
        g.fillRect (top.withLeft (width / 2));
        g.setColour (juce::Colours::blue);
        g.fillRect (bottom.withWidth (width / 2));
        g.setColour (juce::Colours::white);
        g.fillRect (bottom.withLeft (width / 2));
    }

    juce::MemoryOutputStream stream;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    jpeg.writeImageToStream (picture, stream);
    const auto* data = static_cast<const juce::uint8*> (stream.getData());
    return Bytes (data, data + stream.getDataSize());
}

struct ScalingCase
{
    const char* name;
    int width, height;
    int usefulWidth, usefulHeight;
    int decodedWidth, decodedHeight;
};

void PrintTo (const ScalingCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegScaling : public ::testing::TestWithParam<ScalingCase>
{
};

TEST_P (JpegScaling, TakesTheSmallestReductionThatStaysAtLeastTheUsefulSize)
{
    const auto& c = GetParam();
    const auto picture = Decode (QuartersJpeg (c.width, c.height), c.usefulWidth, c.usefulHeight);

    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), c.decodedWidth);
    EXPECT_EQ (picture.getHeight(), c.decodedHeight);

    // The reduced picture still shows its four quarters.
    const auto quarterCentre = [&picture] (int column, int row)
    { return picture.getPixelAt ((2 * column + 1) * picture.getWidth() / 4, (2 * row + 1) * picture.getHeight() / 4); };
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 4 && std::abs (a.getGreen() - b.getGreen()) <= 4 &&
               std::abs (a.getBlue() - b.getBlue()) <= 4;
    };

    EXPECT_TRUE (near (quarterCentre (0, 0), juce::Colours::red));
    EXPECT_TRUE (near (quarterCentre (1, 0), juce::Colour (0, 255, 0)));
    EXPECT_TRUE (near (quarterCentre (0, 1), juce::Colours::blue));
    EXPECT_TRUE (near (quarterCentre (1, 1), juce::Colours::white));
}

INSTANTIATE_TEST_SUITE_P (UsefulSizes, JpegScaling,
                          ::testing::Values (ScalingCase{ "CameraPhotoToAQuarter", 4000, 3000, 640, 480, 1000, 750 },
                                             ScalingCase{ "ToThreeEighths", 2000, 1500, 640, 480, 750, 563 },
                                             ScalingCase{ "ExactlyHalf", 1280, 960, 640, 480, 640, 480 },
                                             ScalingCase{ "HalfRoundsUp", 1279, 959, 640, 480, 640, 480 },
                                             ScalingCase{ "JustTooSmallForHalf", 1278, 958, 640, 480, 799, 599 },
                                             ScalingCase{ "SmallerThanUseful", 600, 400, 640, 480, 600, 400 },
                                             ScalingCase{ "PanoramaLowerThanUseful", 4000, 300, 640, 480, 4000, 300 },
                                             ScalingCase{ "NoUsefulSizeGiven", 1600, 1200, 0, 0, 1600, 1200 },
                                             ScalingCase{ "OnlyAUsefulWidth", 1600, 1200, 200, 0, 200, 150 }),
                          [] (const ::testing::TestParamInfo<ScalingCase>& info)
                          { return std::string (info.param.name); });

TEST (PictureDecoding, OtherFormatsAreDecodedWholeWhateverTheUsefulSize)
{
    for (const auto* file : { "png-rgb.png", "gif-opaque.gif", "webp-lossy.webp" })
    {
        const auto picture = Decode (FileBytes (file), 10, 10);
        ASSERT_TRUE (picture.isValid()) << file;
        EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (97, 61)) << file;
    }
}

TEST (PictureDecoding, NoBytesAtAllGiveANullImage)
{
    EXPECT_FALSE (DecodePicture (nullptr, 0).isValid());
    EXPECT_FALSE (DecodePicture (nullptr, 100).isValid());
}
} // namespace
