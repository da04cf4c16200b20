/*
 * Feeds DecodePicture with picture files, hand-built byte streams and the output of real encoders,
 * and checks the size, format and pixels that come back, or that the image is null. The
 * parameterised suites share one pattern: a case names a file or a function that builds the bytes,
 * and the test decodes them and compares the result with the case's expectations. Pixel
 * comparisons against reference files go through BlockAverages and LargestDifference, which work
 * on premultiplied colours because JUCE stores ARGB images that way. The builders write sizes and
 * checksums by hand, so that a header can state a size its data does not have.
 */
#include "Pictures/PictureDecoding.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace prismara
{

namespace
{
using Bytes = std::vector<juce::uint8>;

// Written at build time by make-test-pictures.sh: each picture with ImageMagick's own reading of
// it as straight RGBA beside it.
const juce::File testPictures{ PRISMARA_TEST_PICTURES };

// A file that cannot be read gives an empty vector and not an error, which is why RealPictures
// asserts that its bytes are not empty.
Bytes FileBytes (const juce::String& name)
{
    juce::MemoryBlock block;
    testPictures.getChildFile (name).loadFileAsData (block);
    const auto* data = static_cast<const juce::uint8*> (block.getData());
    return Bytes (data, data + block.getSize());
}

// A box of 0 x 0 asks for no reduction. The pixel limit in the result is dropped here, so tests
// that check it call DecodePicture themselves.
juce::Image Decode (const Bytes& bytes, int boxWidth = 0, int boxHeight = 0)
{
    return DecodePicture (bytes.data(), bytes.size(), boxWidth, boxHeight).picture;
}

/** A pixel as JUCE draws it, premultiplied, whatever the image's format. */
juce::PixelARGB PixelAt (const juce::Image::BitmapData& pixels, int x, int y)
{
    const auto* pixel = pixels.getPixelPointer (x, y);

    if (pixels.pixelFormat == juce::Image::ARGB)
        return *reinterpret_cast<const juce::PixelARGB*> (pixel);

    const auto* rgb = reinterpret_cast<const juce::PixelRGB*> (pixel);
    // An opaque pixel is the same straight or premultiplied, so adding an alpha of 255 makes RGB
    // images comparable with ARGB ones.
    return juce::PixelARGB (255, rgb->getRed(), rgb->getGreen(), rgb->getBlue());
}

/** A straight 8-bit RGBA reading, premultiplied and averaged over blocks of factor x factor
    pixels as the decoder reduces a picture (a factor of 1 leaves it as it is). */
juce::Image BlockAverages (const Bytes& rgba, int width, int height, int factor)
{
    // The size is rounded up so that a partial block at the edge still gets a pixel: 97 x 61 by 9
    // gives 11 x 7. The image is not cleared, as the loops write every pixel.
    juce::Image averages (juce::Image::ARGB, (width + factor - 1) / factor, (height + factor - 1) / factor, false);
    const juce::Image::BitmapData target (averages, juce::Image::BitmapData::writeOnly);

    for (int by = 0; by < target.height; ++by)
        for (int bx = 0; bx < target.width; ++bx)
        {
            int sums[4] = {}, count = 0;

            // Blocks at the right and bottom edges are cut off at the picture. With a width of 97
            // and a factor of 9, the last block covers x = 90 to 96, and count holds the pixels
            // really summed.
            for (int y = by * factor; y < std::min (height, (by + 1) * factor); ++y)
                for (int x = bx * factor; x < std::min (width, (bx + 1) * factor); ++x, ++count)
                {
                    const auto* p = rgba.data() + 4 * ((size_t)y * (size_t)width + (size_t)x);
                    juce::PixelARGB pixel (p[3], p[0], p[1], p[2]);
                    // Premultiplying before the sum keeps the hidden colour of transparent pixels
                    // out of the mean. Opaque red beside fully transparent green averages to alpha
                    // 128, red 128 and green 0.
                    pixel.premultiply();
                    sums[0] += pixel.getAlpha();
                    sums[1] += pixel.getRed();
                    sums[2] += pixel.getGreen();
                    sums[3] += pixel.getBlue();
                }

            // Adding half the count rounds to the nearest value: a sum of 255 over 2 pixels gives
            // 128.
            const auto mean = [&] (int i) { return (juce::uint8) ((sums[i] + count / 2) / count); };
            reinterpret_cast<juce::PixelARGB*> (target.getPixelPointer (bx, by))
                ->setARGB (mean (0), mean (1), mean (2), mean (3));
        }

    return averages;
}

/** The largest difference in any channel between two pictures of the same size, premultiplied. */
int LargestDifference (const juce::Image& a, const juce::Image& b)
{
    // The loops take their range from the first picture and read the second at the same places, so
    // callers check the size beforehand.
    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = PixelAt (pixelsA, x, y);
            const auto pb = PixelAt (pixelsB, x, y);

            for (const auto& [ca, cb] :
                 { std::pair{ pa.getAlpha(), pb.getAlpha() }, std::pair{ pa.getRed(), pb.getRed() },
                   std::pair{ pa.getGreen(), pb.getGreen() }, std::pair{ pa.getBlue(), pb.getBlue() } })
                largest = std::max (largest, std::abs ((int)ca - (int)cb));
        }

    return largest;
}

//==============================================================================
struct PictureCase
{
    // The name also leads to the reference, with ".rgba" added, and to the name of the test.
    const char* file;
    // Decides the expected format: ARGB if true, RGB if false, even for sources such as palette or
    // grey pictures.
    bool hasAlpha;
    int tolerance; // the largest channel difference allowed against ImageMagick's reading
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Failures then show the file name and not the bytes of the struct.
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
    // The reference is raw pixels without a header, so its length is the only check on its size.
    // BlockAverages indexes it without a bounds check and relies on this.
    ASSERT_EQ (reference.size(), 97u * 61u * 4u);

    const auto picture = Decode (bytes);

    ASSERT_TRUE (picture.isValid());
    ASSERT_EQ (picture.getWidth(), 97);
    ASSERT_EQ (picture.getHeight(), 61);
    EXPECT_EQ (picture.getFormat(), c.hasAlpha ? juce::Image::ARGB : juce::Image::RGB);
    // A factor of 1 averages nothing and only turns the straight reference into premultiplied
    // ARGB.
    EXPECT_LE (LargestDifference (picture, BlockAverages (reference, 97, 61, 1)), c.tolerance);
}

// Lossless 8-bit pictures must match exactly. JPEG, lossy WebP and 16-bit PNG may differ by 1 or
// 2, since converting colours or depth involves rounding. Test names may hold only letters, digits
// and underscores, so "png-16bit.png" becomes "png_16bit_png".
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
    // An odd length rounds down. Applied three times, as PngSignatureOnly does, this keeps about
    // an eighth of the file.
    bytes.resize (bytes.size() / 2);
    return bytes;
}

void AppendBigEndian (Bytes& bytes, juce::uint32 value, int size)
{
    // The most significant of the bytes asked for goes first, and higher bits are dropped: 65500
    // in 2 bytes becomes ff dc.
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes.push_back ((juce::uint8) (value >> shift));
}

void AppendLittleEndian (Bytes& bytes, juce::uint32 value, int size)
{
    // The least significant byte goes first: 96 in 3 bytes becomes 60 00 00.
    for (int i = 0; i < size; ++i)
        bytes.push_back ((juce::uint8) (value >> (8 * i)));
}

juce::uint32 Crc32 (const juce::uint8* data, size_t size)
{
    // PNG's CRC-32 starts from all ones and is inverted at the end; without either step the
    // checksum would not match.
    juce::uint32 crc = 0xffffffff;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];

        // The bracket on the right is all ones when the lowest bit is set and zero otherwise, so
        // the polynomial is mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }

    return ~crc;
}

/** A real PNG whose header states another size, with the header's checksum made right. */
Bytes PngClaiming (juce::uint32 width, juce::uint32 height)
{
    auto bytes = FileBytes ("png-rgb.png");
    // The 8-byte signature and the 4-byte chunk length come before the type at 12. The 13 bytes of
    // header data start at 16, which puts the checksum at 29.
    constexpr size_t ihdrType = 12, ihdrData = 16, ihdrCrc = 29;

    for (int i = 0; i < 4; ++i)
    {
        // PNG stores sizes with the high byte first: 60000 becomes 00 00 ea 60. The compressed
        // pixels stay those of the 97 x 61 picture.
        bytes[ihdrData + (size_t)i] = (juce::uint8) (width >> (24 - 8 * i));
        bytes[ihdrData + 4 + (size_t)i] = (juce::uint8) (height >> (24 - 8 * i));
    }

    // The checksum covers the type and the data, 17 bytes, but not the length. Left unchanged, it
    // would let a decoder reject the file for the checksum before its size mattered.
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
    // The two sizes take 28 bits, three bytes and the low half of a fourth. The OR leaves the
    // upper half alone, which holds the alpha flag and the version.
    bytes[sizeBits + 3] |= 0x0f;
    return bytes;
}

/** A RIFF chunk: its name, its length and its contents, padded to an even length. */
void AppendChunk (Bytes& bytes, const char* name, const Bytes& contents)
{
    // Four characters are copied without looking at the length of the name, so it must have at
    // least four.
    bytes.insert (bytes.end(), name, name + 4);
    // The stated length leaves out the padding byte added below, as RIFF requires.
    AppendLittleEndian (bytes, (juce::uint32)contents.size(), 4);
    bytes.insert (bytes.end(), contents.begin(), contents.end());

    if (contents.size() % 2 != 0)
        bytes.push_back (0);
}

/** An animated WebP of two frames, each the lossy test picture. */
Bytes AnimatedWebp()
{
    const auto still = FileBytes ("webp-lossy.webp");
    // What is left is a complete image chunk with its own name and length, which is the form a
    // frame needs after its 16 bytes of header.
    const Bytes frameChunk (still.begin() + 12, still.end()); // after "RIFF", the length and "WEBP"
    const auto append24 = [] (Bytes& bytes, int value) { AppendLittleEndian (bytes, (juce::uint32)value, 3); };

    Bytes header{ 0x02, 0, 0, 0 }; // the animation flag
    // The canvas size is stored less one in 3 bytes each way, which brings this header to 10
    // bytes.
    append24 (header, 97 - 1);
    append24 (header, 61 - 1);

    Bytes frame;
    // The frame sits at the canvas origin and fills it; the two zeros are x and y, and its size is
    // stored less one as well.
    append24 (frame, 0);
    append24 (frame, 0);
    append24 (frame, 97 - 1);
    append24 (frame, 61 - 1);
    append24 (frame, 100); // milliseconds
    frame.push_back (0);
    frame.insert (frame.end(), frameChunk.begin(), frameChunk.end());

    Bytes body{ 'W', 'E', 'B', 'P' };
    AppendChunk (body, "VP8X", header);
    // Four bytes of background colour and two of loop count, all zero.
    AppendChunk (body, "ANIM", { 0, 0, 0, 0, 0, 0 });
    AppendChunk (body, "ANMF", frame);
    AppendChunk (body, "ANMF", frame);

    Bytes bytes{ 'R', 'I', 'F', 'F' };
    // The RIFF length counts from "WEBP" on, so it leaves out the eight bytes of "RIFF" and the
    // length itself.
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
        // A JPEG segment's length includes its own two bytes but not the marker.
        AppendBigEndian (bytes, (juce::uint32)contents.size() + 2, 2);
        bytes.insert (bytes.end(), contents.begin(), contents.end());
    };

    // One byte of precision and table number, set to 0 below, then 64 steps of 1.
    Bytes quantisation (65, 1);
    quantisation[0] = 0;
    segment (0xdb, quantisation);

    Bytes frame{ 8 };
    // The frame header has the height before the width, in 16 bits each, so 65535 is the most it
    // can state.
    AppendBigEndian (frame, (juce::uint32)height, 2);
    AppendBigEndian (frame, (juce::uint32)width, 2);
    // A single component, number 1, sampled 1 x 1 and using quantisation table 0.
    frame.insert (frame.end(), { 1, 1, 0x11, 0 });
    segment (0xc0, frame);

    // Each table has a single one-bit code for symbol 0: no DC change, and end of block.
    for (const juce::uint8 tableClassAndId : { 0x00, 0x10 })
    {
        // After the class and number come 16 counts, one for each code length. Only the first is
        // 1, and resizing to 17 fills the other fifteen with zero; the symbol itself follows.
        Bytes table{ tableClassAndId, 1 };
        table.resize (17, 0);
        table.push_back (0);
        segment (0xc4, table);
    }

    segment (0xda, { 1, 1, 0x00, 0, 63, 0 });

    if (withBlocks)
    {
        // Each block takes one bit for no DC change and one for end of block. A size of 64 x 48
        // has 48 blocks and so 96 bits, or 12 bytes. Zero bytes also need none of the stuffing
        // that 0xff would, and zero coefficients decode to 128.
        const auto blocks = (size_t)((width + 7) / 8) * (size_t)((height + 7) / 8);
        bytes.resize (bytes.size() + (2 * blocks + 7) / 8, 0);
    }

    bytes.insert (bytes.end(), { 0xff, 0xd9 });
    return bytes;
}

/** A GIF with a one-pixel image whose screen and image descriptor state the given sizes. */
Bytes GifStating (int screenWidth, int screenHeight, int imageWidth, int imageHeight, juce::uint8 codeSize = 2)
{
    // The data holds one pixel whatever sizes are stated. With a code size of 2, codes have three
    // bits, clear is 4 and end is 5; read from the lowest bit up, 0x44 0x01 gives 4, 0, 5.
    Bytes bytes{ 'G', 'I', 'F', '8', '9', 'a' };
    AppendLittleEndian (bytes, (juce::uint32)screenWidth, 2);
    AppendLittleEndian (bytes, (juce::uint32)screenHeight, 2);
    // Zero flags mean no global colour table. The comma starts the image descriptor, whose left
    // and top are 0.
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
    // The flags 0x87 announce a global colour table of 256 entries, which the next line fills with
    // zeros.
    Bytes bytes{ 'G', 'I', 'F', '8', '9', 'a', 64, 0, 64, 0, 0x87, 0, 0 };
    bytes.resize (bytes.size() + 256 * 3, 0);
    // A minimum code size of 8 makes codes start at nine bits, with clear at 256, end at 257 and
    // 258 as the first free entry.
    bytes.insert (bytes.end(), { ',', 0, 0, 0, 0, 64, 0, 64, 0, 0, 8 });

    // 0; 300, beyond the table; 259, the entry being made, whose prefix is then 300; literals up
    // to entry 299; 259 again; 0, which makes 259 the prefix of 300; then 259, the cycle.
    std::vector<int> codes{ 0, 300, 259 };
    // After the first code, each code makes one entry. The 39 zeros make 260 to 298, the next 259
    // makes 299, and the 0 after it makes 300 with 259 as its prefix. A different number of zeros
    // would miss entry 300, and no cycle would form.
    codes.insert (codes.end(), 299 - 260, 0);
    codes.insert (codes.end(), { 259, 0, 259 });

    Bytes packed;
    juce::uint32 bits = 0;
    int bitCount = 0;

    for (const auto code : codes)
    {
        // GIF packs codes from the lowest bit up. Fewer than 8 bits are left over before each
        // code, so at most 16 are in use.
        bits |= (juce::uint32)code << bitCount;

        for (bitCount += 9; bitCount >= 8; bitCount -= 8, bits >>= 8)
            packed.push_back ((juce::uint8) (bits & 0xff));
    }

    // The 45 codes take 405 bits: 50 whole bytes and 5 bits that go out here. The 51 bytes fit one
    // sub-block, whose length is a single byte.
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
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (1215);
    Bytes bytes (size);

    for (auto& byte : bytes)
        byte = (juce::uint8)random.nextInt (256);

    return bytes;
}

struct RefusalCase
{
    const char* name;
    // Lambdas without captures convert to this pointer, so the bytes are built when a test runs
    // and not when the cases are listed.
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
    // The same bytes must also be refused when a reduction is asked for.
    EXPECT_FALSE (Decode (bytes, 640, 480).isValid());
}

// Some cases are cut short or damaged, some are not pictures, and others state sizes far beyond
// their data. The last kind keeps the bytes few, so the claim costs nothing to build.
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
                         // The PNG header ends at byte 33, so it stays whole and the damage falls
                         // on what follows. The file must be at least 264 bytes long for this
                         // range.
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

// The same builders are given sizes that their data can fill. If one of them wrote a malformed
// file, its refusal in the suite above would prove nothing about size.
TEST (PictureDecoding, HandMadePicturesAreReadSoTheirRefusalsAreForTheirSize)
{
    const auto gif = Decode (GifStating (1, 1, 1, 1));
    ASSERT_TRUE (gif.isValid());
    EXPECT_EQ (gif.getWidth(), 1);

    const auto jpeg = Decode (FlatGreyJpeg (64, 48));
    ASSERT_TRUE (jpeg.isValid());
    EXPECT_EQ (jpeg.getBounds(), juce::Rectangle<int> (64, 48));
    EXPECT_EQ (jpeg.getPixelAt (40, 30), juce::Colour (128, 128, 128));

    // This is the file's real size written afresh, so it also shows that Crc32 gives a checksum
    // the decoder accepts.
    const auto png = Decode (PngClaiming (97, 61));
    EXPECT_TRUE (png.isValid());
}

TEST (PictureDecoding, AJpegOfTheLargestSizeIsReadAndOnePixelMoreIsRefused)
{
    // 8000 x 8000 is exactly the limit.
    const auto largest = Decode (FlatGreyJpeg (8000, 8000), 640, 480);
    ASSERT_TRUE (largest.isValid());
    EXPECT_EQ (largest.getBounds(), juce::Rectangle<int> (1000, 1000));
    // The last pixel shows that decoding reached the end of the data.
    EXPECT_EQ (largest.getPixelAt (999, 999), juce::Colour (128, 128, 128));

    // One more column makes 64,008,000 pixels against a limit of 64,000,000.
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
        // JUCE's named green is only half bright (0, 128, 0), so full green is given by its
        // values.
        g.setColour (juce::Colour (0, 255, 0));
        g.fillRect (top.withLeft (width / 2));
        g.setColour (juce::Colours::blue);
        g.fillRect (bottom.withWidth (width / 2));
        g.setColour (juce::Colours::white);
        g.fillRect (bottom.withLeft (width / 2));
    }

    juce::MemoryOutputStream stream;
    juce::JPEGImageFormat jpeg;
    // High quality keeps the flat colours within the 4 levels that JpegScaling allows.
    jpeg.setQuality (0.95f);
    jpeg.writeImageToStream (picture, stream);
    // The stream owns this memory and is destroyed on return, so the bytes are copied out.
    const auto* data = static_cast<const juce::uint8*> (stream.getData());
    return Bytes (data, data + stream.getDataSize());
}

struct ScalingCase
{
    const char* name;
    int width, height;
    // Zero means that side has no box.
    int boxWidth, boxHeight;
    int decodedWidth, decodedHeight;
};

void PrintTo (const ScalingCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegScaling : public ::testing::TestWithParam<ScalingCase>
{
};

TEST_P (JpegScaling, TakesTheSmallestReductionThatStillReachesTheBox)
{
    const auto& c = GetParam();
    const auto picture = Decode (QuartersJpeg (c.width, c.height), c.boxWidth, c.boxHeight);

    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), c.decodedWidth);
    EXPECT_EQ (picture.getHeight(), c.decodedHeight);

    // The reduced picture still shows its four quarters.
    const auto quarterCentre = [&picture] (int column, int row)
    { return picture.getPixelAt ((2 * column + 1) * picture.getWidth() / 4, (2 * row + 1) * picture.getHeight() / 4); };
    // Sampling at the quarters' centres, x = 250 and 750 in a picture 1000 wide, stays away from
    // the borders where JPEG mixes colours. The 4 levels cover what is lost inside a flat area.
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

// Expected sizes are eighths of the original, rounded up, and it is enough that one side reaches
// the box. From 4000 x 3000, one eighth is 500 x 375 and too small, so two eighths give 1000 x
// 750. Half of 1279 x 959 rounds up to 640 x 480 and fits exactly; half of 1278 x 958 is 639 x
// 479, so five eighths are taken, 799 x 599. A picture smaller than the box is not enlarged.
INSTANTIATE_TEST_SUITE_P (Boxes, JpegScaling,
                          ::testing::Values (ScalingCase{ "CameraPhotoToAQuarter", 4000, 3000, 640, 480, 1000, 750 },
                                             ScalingCase{ "ToThreeEighths", 2000, 1500, 640, 480, 750, 563 },
                                             ScalingCase{ "ExactlyHalf", 1280, 960, 640, 480, 640, 480 },
                                             ScalingCase{ "HalfRoundsUp", 1279, 959, 640, 480, 640, 480 },
                                             ScalingCase{ "JustTooSmallForHalf", 1278, 958, 640, 480, 799, 599 },
                                             ScalingCase{ "SmallerThanTheBox", 600, 400, 640, 480, 600, 400 },
                                             ScalingCase{ "PanoramaToTheBoxWidth", 4000, 300, 640, 480, 1000, 75 },
                                             ScalingCase{ "TallToTheBoxHeight", 300, 4000, 640, 480, 38, 500 },
                                             ScalingCase{ "NoBoxGiven", 1600, 1200, 0, 0, 1600, 1200 },
                                             ScalingCase{ "OnlyABoxWidth", 1600, 1200, 200, 0, 200, 150 }),
                          [] (const ::testing::TestParamInfo<ScalingCase>& info)
                          { return std::string (info.param.name); });

struct ReductionCase
{
    const char* file;
    int tolerance; // against the block averages of ImageMagick's reading
};

void PrintTo (const ReductionCase& c, std::ostream* os)
{
    *os << c.file;
}

class ReducedPictures : public ::testing::TestWithParam<ReductionCase>
{
};

// A box of 10 x 10 reduces the 97 x 61 pictures by 9, to 11 x 7: each pixel is the average of
// its block. libwebp's scaler weighs the same area a little differently, hence its tolerance.
TEST_P (ReducedPictures, AverageBlocksOfTheFullPicture)
{
    const auto& c = GetParam();
    const auto reference = FileBytes (juce::String (c.file) + ".rgba");
    ASSERT_EQ (reference.size(), 97u * 61u * 4u);

    // The factor comes from the width, 97 / 10 rounded down to 9. The height of 7 stays below the
    // box, since one side reaching it is enough.
    const auto picture = Decode (FileBytes (c.file), 10, 10);

    ASSERT_TRUE (picture.isValid());
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (11, 7));
    EXPECT_LE (LargestDifference (picture, BlockAverages (reference, 97, 61, 9)), c.tolerance);
}

// A tolerance of 1 covers the rounding of the averages.
INSTANTIATE_TEST_SUITE_P (
    Formats, ReducedPictures,
    ::testing::Values (ReductionCase{ "png-rgb.png", 1 }, ReductionCase{ "png-alpha.png", 1 },
                       ReductionCase{ "png-palette-alpha.png", 1 }, ReductionCase{ "png-16bit-alpha.png", 1 },
                       ReductionCase{ "png-grey.png", 1 }, ReductionCase{ "png-interlaced.png", 1 },
                       ReductionCase{ "gif-opaque.gif", 1 }, ReductionCase{ "gif-transparent.gif", 1 },
                       ReductionCase{ "gif-interlaced.gif", 1 }, ReductionCase{ "webp-lossy.webp", 24 },
                       ReductionCase{ "webp-lossless-alpha.webp", 24 }),
    [] (const ::testing::TestParamInfo<ReductionCase>& info)
    { return juce::File::createLegalFileName (info.param.file).replaceCharacters ("-.", "__").toStdString(); });

//==============================================================================
// Pictures of one colour at the sizes where the limits lie, written by the formats' own encoders
// a row at a time where they can, so that the test never holds a large picture whole.
const juce::Colour flatColour (200, 120, 40);
constexpr juce::uint8 halfAlpha = 128;

Bytes FlatPng (int width, int height, bool interlaced)
{
    Bytes bytes;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    // The encoder hands over its output in pieces, and the callback appends them to the vector
    // that was registered as its I/O pointer.
    png_set_write_fn (
        png, &bytes,
        [] (png_structp p, png_bytep data, size_t length)
        {
            auto& out = *static_cast<Bytes*> (png_get_io_ptr (p));
            out.insert (out.end(), data, data + length);
        },
        nullptr);
    png_set_IHDR (png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                  interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);
    // The lowest compression level saves time, since only the size of the picture matters to these
    // tests.
    png_set_compression_level (png, 1);
    png_write_info (png, info);

    Bytes row;

    // All rows are alike, so one is built and written again and again.
    for (int x = 0; x < width; ++x)
        row.insert (row.end(), { flatColour.getRed(), flatColour.getGreen(), flatColour.getBlue() });

    // There are seven passes for an interlaced picture and one otherwise. Each pass needs every
    // full row, as libpng itself picks the pixels that belong to it.
    for (int pass = png_set_interlace_handling (png); pass > 0; --pass)
        for (int y = 0; y < height; ++y)
            png_write_row (png, row.data());

    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return bytes;
}

Bytes FlatGif (int width, int height)
{
    Bytes bytes;
    // The callback must return the number of bytes it took, as giflib treats any other number as a
    // failed write.
    auto* gif = EGifOpen (
        &bytes,
        [] (GifFileType* g, const GifByteType* data, int length)
        {
            auto& out = *static_cast<Bytes*> (g->UserData);
            out.insert (out.end(), data, data + length);
            return length;
        },
        nullptr);
    // A giflib colour map must have a power of two entries, so black fills entry 0 and the pixels
    // use entry 1.
    const GifColorType colours[] = { { 0, 0, 0 },
                                     { flatColour.getRed(), flatColour.getGreen(), flatColour.getBlue() } };
    auto* palette = GifMakeMapObject (2, colours);
    EGifPutScreenDesc (gif, width, height, 1, 0, palette);
    EGifPutImageDesc (gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> row ((size_t)width, 1);

    for (int y = 0; y < height; ++y)
        EGifPutLine (gif, row.data(), width);

    // Closing writes the trailer, so the bytes are complete only after it. The screen descriptor
    // keeps its own copy of the palette, so ours is freed separately.
    EGifCloseFile (gif, nullptr);
    GifFreeMapObject (palette);
    return bytes;
}

/** Half transparent when asked, as an encoder drops an alpha channel that is all opaque;
    encoded as fast as libwebp can, as only the size matters here. */
Bytes FlatWebp (int width, int height, bool lossless, bool withAlpha)
{
    WebPConfig config;
    WebPPicture picture;
    WebPMemoryWriter writer;
    WebPConfigInit (&config);
    WebPPictureInit (&picture);
    WebPMemoryWriterInit (&writer);
    config.lossless = lossless;
    config.method = 0;
    // Lossless encoding works from ARGB and lossy from YUV, so this must be set before the pixels
    // are imported.
    picture.use_argb = lossless;
    picture.width = width;
    picture.height = height;
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;

    // In the byte order WebPPictureImportBGRA reads: blue, green, red, alpha.
    const juce::uint8 pixel[] = { flatColour.getBlue(), flatColour.getGreen(), flatColour.getRed(),
                                  withAlpha ? halfAlpha : (juce::uint8)255 };
    // The importer takes the whole picture at once: 4096 x 4096 needs 64 MiB here.
    Bytes pixels ((size_t)width * (size_t)height * 4);

    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = pixel[i % 4];

    WebPPictureImportBGRA (&picture, pixels.data(), width * 4);
    WebPEncode (&config, &picture);
    // The writer owns the encoded bytes, so they are copied before it is cleared.
    Bytes bytes (writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear (&writer);
    WebPPictureFree (&picture);
    return bytes;
}

/** Progressive, in the subsampling given (TJSAMP_...). */
Bytes FlatProgressiveJpeg (int width, int height, int subsampling)
{
    const juce::uint8 pixel[] = { flatColour.getBlue(), flatColour.getGreen(), flatColour.getRed() };
    Bytes pixels ((size_t)width * (size_t)height * 3);

    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = pixel[i % 3];

    auto* compressor = tjInitCompress();
    // A null buffer with size 0 lets TurboJPEG allocate the output, which must then be released
    // with tjFree after copying.
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    tjCompress2 (compressor, pixels.data(), width, width * 3, height, TJPF_BGR, &encoded, &size, subsampling, 90,
                 TJFLAG_PROGRESSIVE);
    Bytes bytes (encoded, encoded + size);
    tjFree (encoded);
    tjDestroy (compressor);
    return bytes;
}

struct LimitCase
{
    const char* name;
    Bytes (*bytes)();
    int decodedWidth, decodedHeight; // 0 x 0 when refused
    // It stays 0 for pictures that are accepted, and also for one refused on other grounds, such
    // as a side that is too long.
    long long pixelLimit = 0;        // of a refusal for the size
    // Only the accepted transparent WebP has another value.
    juce::uint8 alpha = 255;
};

void PrintTo (const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SizeLimits : public ::testing::TestWithParam<LimitCase>
{
};

// Reduced towards the editor's 640 x 480, as the downloader does.
TEST_P (SizeLimits, AcceptUpToTheLimitReducedAndRefuseBeyondIt)
{
    const auto& c = GetParam();
    const auto bytes = c.bytes();
    const auto [picture, pixelLimit] = DecodePicture (bytes.data(), bytes.size(), 640, 480);
    // Comparing the limit in both outcomes tells a refusal for too many pixels from any other
    // refusal.
    EXPECT_EQ (pixelLimit, c.pixelLimit);

    if (c.decodedWidth == 0)
    {
        EXPECT_FALSE (picture.isValid());
        return;
    }

    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (c.decodedWidth, c.decodedHeight));

    // The first and last pixels show that the picture was filled from end to end, also when it was
    // read in rows or passes.
    for (const auto& [x, y] : { std::pair{ 0, 0 }, std::pair{ picture.getWidth() - 1, picture.getHeight() - 1 } })
    {
        const auto colour = picture.getPixelAt (x, y);
        // Lossy WebP goes through YUV and back.
        EXPECT_NEAR (colour.getRed(), flatColour.getRed(), 6);
        EXPECT_NEAR (colour.getGreen(), flatColour.getGreen(), 6);
        EXPECT_NEAR (colour.getBlue(), flatColour.getBlue(), 6);
        EXPECT_NEAR (colour.getAlpha(), c.alpha, 1);
    }
}

// 8000 x 8000 is the most pixels; 65535 the longest side, and a longer one is no picture; a
// lossless WebP's decoder keeps 4 bytes a pixel, a transparent lossy one's 2, in 32 MiB; a
// progressive JPEG is taken up to the most pixels, whatever its decoder keeps.
constexpr long long webpPlaneBytes = 32 << 20;

// Sizes outside JPEG follow from a whole factor, the larger of width / 640 and height / 480
// rounded down: 8000 x 8000 gives 16 and so 500 x 500, and 65535 x 976 gives 102 and so 643 x 10.
// For lossless WebP, 32 MiB at 4 bytes is 8,388,608 pixels; 2896 x 2896 is 8,386,816 and passes,
// while 2897 x 2896 is 8,389,712 and does not. At 2 bytes the limit is exactly 4096 x 4096. Cases
// one pixel too large in PNG and GIF use headers alone.
INSTANTIATE_TEST_SUITE_P (
    Formats, SizeLimits,
    ::testing::Values (
        LimitCase{ "Png8000Square", [] { return FlatPng (8000, 8000, false); }, 500, 500 },
        LimitCase{ "PngOnePixelTooMany", [] { return PngClaiming (8001, 8000); }, 0, 0, maximumPicturePixels },
        LimitCase{ "PngLongestSide", [] { return FlatPng (65535, 976, false); }, 643, 10 },
        LimitCase{ "PngSideTooLong", [] { return PngClaiming (65536, 10); }, 0, 0 },
        LimitCase{ "InterlacedPng", [] { return FlatPng (2000, 1500, true); }, 667, 500 },
        LimitCase{ "Gif8000Square", [] { return FlatGif (8000, 8000); }, 500, 500 },
        LimitCase{ "GifOnePixelTooMany", [] { return GifStating (8001, 8000, 8001, 8000); }, 0, 0,
                   maximumPicturePixels },
        LimitCase{ "GifLongestSide", [] { return FlatGif (65535, 976); }, 643, 10 },
        LimitCase{ "LossyWebp", [] { return FlatWebp (4000, 3000, false, false); }, 667, 500 },
        LimitCase{ "LosslessWebpAtItsLimit", [] { return FlatWebp (2896, 2896, true, false); }, 483, 483 },
        LimitCase{ "LosslessWebpOverItsLimit", [] { return FlatWebp (2897, 2896, true, false); }, 0, 0,
                   webpPlaneBytes / 4 },
        LimitCase{ "TransparentWebpAtItsLimit", [] { return FlatWebp (4096, 4096, false, true); }, 512, 512, 0,
                   halfAlpha },
        LimitCase{ "TransparentWebpOverItsLimit", [] { return FlatWebp (4097, 4096, false, true); }, 0, 0,
                   webpPlaneBytes / 2 },
        LimitCase{ "ProgressiveJpegAsAPhoneTakesIt", [] { return FlatProgressiveJpeg (4320, 3232, TJSAMP_420); }, 1080,
                   808 },
        // A desktop wallpaper: 17.9 megapixels with 4:2:2 colours, 72 MB of coefficients.
        LimitCase{ "ProgressiveJpegWallpaper", [] { return FlatProgressiveJpeg (5640, 3172, TJSAMP_422); }, 705, 397 },
        LimitCase{ "ProgressiveJpegOfTheMostPixels", [] { return FlatProgressiveJpeg (8000, 8000, TJSAMP_420); }, 1000,
                   1000 }),
    [] (const ::testing::TestParamInfo<LimitCase>& info) { return std::string (info.param.name); });

// A photograph's file is as large as its detail makes it: a progressive wallpaper in a file of
// 15.6 MiB, here swollen so by comments, loads as a flat one does.
TEST (PictureDecoding, AProgressiveJpegInALargeFileLoads)
{
    const auto jpeg = FlatProgressiveJpeg (5640, 3172, TJSAMP_422);
    Bytes swollen (jpeg.begin(), jpeg.begin() + 2); // the start-of-image marker

    for (int i = 0; i < 250; ++i) // 15.6 MiB of the largest comment segments
    {
        // The marker ff fe starts a comment, and ff ff is its length of 65535. That includes the
        // two length bytes, which leaves 65533 for the text.
        const juce::uint8 comment[] = { 0xff, 0xfe, 0xff, 0xff };
        swollen.insert (swollen.end(), std::begin (comment), std::end (comment));
        swollen.insert (swollen.end(), 0xffff - 2, (juce::uint8)'x');
    }

    // The rest of the JPEG follows unchanged, so the comments sit between the start marker and the
    // first real segment.
    swollen.insert (swollen.end(), jpeg.begin() + 2, jpeg.end());

    const auto [picture, pixelLimit] = DecodePicture (swollen.data(), swollen.size(), 640, 480);
    EXPECT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (705, 397));
    EXPECT_EQ (pixelLimit, 0);
}

TEST (PictureDecoding, NoBytesAtAllGiveANullImage)
{
    EXPECT_FALSE (DecodePicture (nullptr, 0).picture.isValid());
    // With a null pointer and a length of 100, checking the length alone would not be enough.
    EXPECT_FALSE (DecodePicture (nullptr, 100).picture.isValid());
}
} // namespace

} // namespace prismara
