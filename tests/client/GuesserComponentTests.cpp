/*
 * Feeds texts of triangle data to a GuesserComponent and checks the answer it returns, the
 * triangles it keeps and the pixels it paints. The size is set before each load, because the
 * fractions in the data become pixel coordinates at that moment. A table of odd and malformed
 * texts comes first, then tests of scaling, rounding and colours, and last tests that paint into
 * an image and look at single pixels. An empty answer stands for success throughout.
 */
#include "Guessing/GuesserComponent.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace prismara
{

namespace
{
const juce::String parseError{ "Error parsing data" };
const juce::String versionError{ "Data is too old to load" };

// One triangle record over the whole 640 x 480 area, coloured (10, 20, 30).
const juce::String oneTriangle{ "[1,[0.5,0,1,1,0,1,10,20,30]]" };

// One row of the reading table: the text to load and what the viewer must answer and hold
// afterwards. The text is a std::string so that a row can carry bytes that are not valid UTF-8.
struct ReadingCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    std::string text;
    juce::String answer;
    size_t triangleCount;
};

// GoogleTest finds this through the namespace of ReadingCase and prints the short name, where a
// row's text can run to 200000 characters.
void PrintTo (const ReadingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Zero or fewer times gives an empty string.
std::string Repeated (const std::string& piece, int times)
{
    std::string result;

    for (int i = 0; i < times; ++i)
        result += piece;

    return result;
}

// Adds nothing to the base class; it only ties the table to the test below.
class ReadingRules : public ::testing::TestWithParam<ReadingCase>
{
};

TEST_P (ReadingRules, AnswerAndTriangleCount)
{
    GuesserComponent viewer;
    viewer.setSize (640, 480);
    // A good triangle is loaded first, so the rows that expect 0 triangles also show that a failed
    // load drops what an earlier one left behind.
    ASSERT_EQ (viewer.loadFromString (oneTriangle), "");

    const auto& c = GetParam();
    // The length is passed in bytes, so the text ends exactly where the row ends, even in the
    // middle of a character.
    EXPECT_EQ (viewer.loadFromString (juce::String::fromUTF8 (c.text.data(), (int)c.text.size())), c.answer);
    EXPECT_EQ (viewer.getLoadedTriangles().size(), c.triangleCount);
}

// A record without the version around it: six fractions, x and y in turn for three corners, then
// red, green and blue. The rows below build longer texts from it.
const std::string record{ "[0.5,0,1,1,0,1,10,20,30]" };

// The first element is the version and is read as a whole number: 1.9 counts as 1 and 1e300 as no
// valid version. Later elements that are not arrays are skipped, while each array gives a triangle
// however short it is, so [], [0.5] and a full record make 3. A number out of range fails the
// whole text and not just its record. 1000 triangles are accepted and 1001 refused. The lambda at
// the end turns the row's name into the test's name.
INSTANTIATE_TEST_SUITE_P (
    TriData, ReadingRules,
    ::testing::Values (
        ReadingCase{ "EmptyText", "", parseError, 0 }, ReadingCase{ "NotJson", "triangles", parseError, 0 },
        ReadingCase{ "Object", "{\"version\": 1}", parseError, 0 },
        ReadingCase{ "UnclosedArray", "[1, " + record, parseError, 0 },
        ReadingCase{ "EmptyArrayHasNoVersion", "[]", versionError, 0 }, ReadingCase{ "VersionOnly", "[1]", "", 0 },
        ReadingCase{ "VersionTwo", "[2, " + record + "]", versionError, 0 },
        ReadingCase{ "NoVersionElement", "[" + record + "," + record + "]", versionError, 0 },
        ReadingCase{ "VersionAsDouble", "[1.0, " + record + "]", "", 1 },
        ReadingCase{ "VersionAsString", "[\"1\", " + record + "]", "", 1 },
        ReadingCase{ "VersionTruncatedToOne", "[1.9, " + record + "]", "", 1 },
        ReadingCase{ "VersionTooLargeForInt", "[1e300, " + record + "]", versionError, 0 },
        ReadingCase{ "NonArraysPassedOver", "[1, 7, \"x\", null, true, {\"a\": 1}, " + record + "]", "", 1 },
        ReadingCase{ "ShortRecordsRead", "[1, [], [0.5], " + record + "]", "", 3 },
        ReadingCase{ "AnySpacingAndNumberForm", "[ 1 ,\n\t[ 5E-1 , 0 , 1.0e0 , 10e-1 , 0.0 , 1 , 1e1 , 20 , 30 ] ]", "",
                     1 },
        ReadingCase{ "DeepNesting", Repeated ("[", 100000) + Repeated ("]", 100000), parseError, 0 },
        ReadingCase{ "DeepNestingUnclosed", "[1, " + Repeated ("[", 100000), parseError, 0 },
        ReadingCase{ "ModerateNestingIsRead", "[1, [[[[0.5]]], 0, 1, 1, 0, 1, 10, 20, 30]]", "", 1 },
        ReadingCase{ "HugeFraction", "[1, [1e300, 0, 1, 1, 0, 1, 10, 20, 30]]", parseError, 0 },
        ReadingCase{ "HugeNegativeFraction", "[1, [0, -1e300, 1, 1, 0, 1, 10, 20, 30]]", parseError, 0 },
        ReadingCase{ "InfiniteFraction", "[1, [0, 0, 1e400, 1, 0, 1, 10, 20, 30]]", parseError, 0 },
        ReadingCase{ "FractionBeyondFloat", "[1, [0, 0, 1, 1e39, 0, 1, 10, 20, 30]]", parseError, 0 },
        ReadingCase{ "FractionFarOutsideArea", "[1, [0, 0, 1, 1, 1e7, 1, 10, 20, 30]]", parseError, 0 },
        ReadingCase{ "FractionSomewhatOutsideArea", "[1, [-3, 0, 1, 1, 0, 4.5, 10, 20, 30]]", "", 1 },
        ReadingCase{ "HugeColour", "[1, [0, 0, 1, 1, 0, 1, 1e300, 20, 30]]", parseError, 0 },
        ReadingCase{ "ColourBeyondInt", "[1, [0, 0, 1, 1, 0, 1, 10, 2147483648.0, 30]]", parseError, 0 },
        ReadingCase{ "LongInteger", "[1, [0, 0, 1, 1, 0, 1, 10, 20, 12345678901234567890123]]", parseError, 0 },
        ReadingCase{ "LongExponent", "[1, [0, 0, 1, 1, 0, 1e-99999999999, 10, 20, 30]]", parseError, 0 },
        ReadingCase{ "LongFractionDigitsAreFine",
                     "[1, [0.50000000000000000000000000000001, 0, 1, 1, 0, 1, 10, 20, 30]]", "", 1 },
        ReadingCase{ "StringWithLongExponent", "[1, [\"1e99999999999\", 0, 1, 1, 0, 1, 10, 20, 30]]", parseError, 0 },
        ReadingCase{ "TextEndsInMinus", "[1, [0, 0, 1, 1, 0, 1, 10, 20, -", parseError, 0 },
        ReadingCase{ "TextEndsInMinusAndSpace", "[1, -  ", parseError, 0 },
        // Bytes put into a string unchecked: the text ends in the lead byte of a four-byte
        // character, right after a backslash inside a string.
        ReadingCase{ "EscapedCharacterCutOffAtTheEnd", std::string ("[1,\"\\\xf0", 6), parseError, 0 },
        ReadingCase{ "InvalidUtf8InAString", "[1, \"\xff\xfe\", " + record + "]", parseError, 0 },
        ReadingCase{ "ThousandTriangles", "[1" + Repeated ("," + record, 1000) + "]", "", 1000 },
        ReadingCase{ "TooManyTriangles", "[1" + Repeated ("," + record, 1001) + "]", parseError, 0 },
        ReadingCase{ "BracketsInStringsDoNotCount",
                     "[1, \"" + Repeated ("[", 1000) + "\", '" + Repeated ("{", 1000) + "', " + record + "]", "", 1 }),
    [] (const ::testing::TestParamInfo<ReadingCase>& info) { return std::string (info.param.name); });

TEST (GuesserComponent, ReadsVerticesAndColourOfARecord)
{
    GuesserComponent viewer;
    viewer.setSize (640, 480);

    // The bare 3 between the records is skipped, and the last record stops after its first corner.
    ASSERT_EQ (viewer.loadFromString ("[1, [0.5, 0.25, 1, 1, 0, 0.75, 10, 20, 30], 3, [0.1, 0.2]]"), "");

    const auto& loaded = viewer.getLoadedTriangles();
    ASSERT_EQ (loaded.size(), 2u);
    // On 640 x 480, 0.5 and 0.25 give x = 0.5 * 640 = 320 and y = 0.25 * 480 = 120.
    EXPECT_EQ (loaded[0].triangle, (Triangle{ { { 320, 120 }, { 640, 480 }, { 0, 360 } } }));
    EXPECT_EQ (loaded[0].colour, juce::Colour (10, 20, 30));
    // 0.1 * 640 = 64 and 0.2 * 480 = 96; the corners that the record lacks are read as 0, and so
    // are its colour components, which makes it black.
    EXPECT_EQ (loaded[1].triangle, (Triangle{ { { 64, 96 }, { 0, 0 }, { 0, 0 } } }));
    EXPECT_EQ (loaded[1].colour, juce::Colours::black);
}

TEST (GuesserComponent, ColourComponentsKeepTheirLowEightBits)
{
    GuesserComponent viewer;
    viewer.setSize (640, 480);

    // The second record mixes a number in a string, an integer beyond 32 bits, a fraction and a
    // tenth element, which must have no effect.
    ASSERT_EQ (viewer.loadFromString ("[1, [0, 0, 1, 0, 0, 1, 256, 300, -1], [0, 0, 1, 0, 0, 1, \"-2147483648\", "
                                      "4294967297, 255.9, 99]]"),
               "");

    const auto& loaded = viewer.getLoadedTriangles();
    ASSERT_EQ (loaded.size(), 2u);
    // 256 has its low eight bits clear and gives 0, 300 - 256 = 44, and -1 has all of them set and
    // gives 255.
    EXPECT_EQ (loaded[0].colour, juce::Colour (0, 44, 255));
    // The low eight bits of -2147483648 are 0, 4294967297 is 2^32 + 1 and leaves 1, and 255.9
    // loses its fraction.
    EXPECT_EQ (loaded[1].colour, juce::Colour (0, 1, 255));
    // Neither the large values nor the extra 99 may end up in the alpha channel.
    EXPECT_TRUE (loaded[1].colour.isOpaque());
}

TEST (GuesserComponent, ScalesFractionsToTheViewerSizeAtLoadTime)
{
    const juce::String data{ "[1, [0.5, 0.25, 1, 1, 0.125, 0.75, 1, 2, 3]]" };

    GuesserComponent full, half;
    full.setSize (640, 480);
    half.setSize (320, 240);
    ASSERT_EQ (full.loadFromString (data), "");
    ASSERT_EQ (half.loadFromString (data), "");

    // The third corner is 0.125 * 640 = 80 and 0.75 * 480 = 360; the viewer of half the size gets
    // 40 and 180 from the same text.
    EXPECT_EQ (full.getLoadedTriangles()[0].triangle, (Triangle{ { { 320, 120 }, { 640, 480 }, { 80, 360 } } }));
    EXPECT_EQ (half.getLoadedTriangles()[0].triangle, (Triangle{ { { 160, 60 }, { 320, 240 }, { 40, 180 } } }));

    // Resizing afterwards leaves the loaded coordinates alone.
    half.setSize (640, 480);
    EXPECT_EQ (half.getLoadedTriangles()[0].triangle, (Triangle{ { { 160, 60 }, { 320, 240 }, { 40, 180 } } }));
}

// Tri data written the way the editor writes it: each coordinate as the double of a
// single-precision quotient, the whole on one line.
juce::String WriteTriData (const std::vector<Triangle>& triangles, int width, int height)
{
    // The version comes first, as the reader expects it.
    juce::Array<juce::var> outer{ 1 };

    for (const auto& t : triangles)
    {
        juce::Array<juce::var> numbers;

        for (const auto& vertex : t)
        {
            // The division must stay in single precision: its rounding error is what the round
            // trip below measures, and dividing as doubles would give other digits.
            numbers.add ((double)((float)vertex.x / (float)width));
            numbers.add ((double)((float)vertex.y / (float)height));
        }

        // addArray appends the three components one by one, so they follow the six coordinates in
        // the same flat record. The add below, in contrast, nests the record as one element of the
        // outer array.
        numbers.addArray (juce::Array<juce::var>{ 200, 100, 50 });
        outer.add (numbers);
    }

    // The second argument asks for everything on one line.
    return juce::JSON::toString (outer, true);
}

TEST (GuesserComponent, RoundTripAt640By480KeepsXAndTruncatesSomeY)
{
    std::vector<Triangle> written;

    // Covers each x from 0 to 640 and each y from 0 to 480; from i = 480 on, y stays at 480. The
    // 641 records are within the 1000 that a text may hold.
    for (int i = 0; i <= 640; ++i)
        written.push_back ({ { { i, std::min (i, 480) }, { 0, 0 }, { 0, 0 } } });

    const auto data = WriteTriData (written, 640, 480);
    EXPECT_FALSE (data.containsChar ('\n'));

    GuesserComponent viewer;
    viewer.setSize (640, 480);
    ASSERT_EQ (viewer.loadFromString (data), "");
    const auto& read = viewer.getLoadedTriangles();
    ASSERT_EQ (read.size(), written.size());

    // A set, so that it compares with the expected values whatever order they were met in.
    std::set<int> ysOneSmaller;

    for (size_t i = 0; i < written.size(); ++i)
    {
        EXPECT_EQ (read[i].triangle[0].x, written[i][0].x);
        // Written minus read, so a coordinate that lost one pixel gives 1 and one that gained a
        // pixel gives -1, which fails.
        const auto difference = written[i][0].y - read[i].triangle[0].y;
        EXPECT_TRUE (difference == 0 || difference == 1) << "y " << written[i][0].y;

        if (difference == 1)
            ysOneSmaller.insert (written[i][0].y);
    }

    // 63 / 480 has no exact single-precision value, and 62 is expected back. The list pins down
    // exactly which y lose a pixel, so a change of the arithmetic in the reader shows up here.
    EXPECT_EQ (ysOneSmaller, (std::set<int>{ 63, 125, 126, 127, 250, 252, 254 }));
}

TEST (GuesserComponent, HalfSizeViewerHalvesEvenCoordinates)
{
    std::vector<Triangle> written;

    // Only even values, so that half of each is a whole pixel: x = 126 must come back as 63.
    for (int i = 0; i <= 640; i += 2)
        written.push_back ({ { { i, 0 }, { 0, std::min (i, 480) }, { i, std::min (i, 480) } } });

    GuesserComponent viewer;
    viewer.setSize (320, 240);
    ASSERT_EQ (viewer.loadFromString (WriteTriData (written, 640, 480)), "");

    const auto& read = viewer.getLoadedTriangles();
    ASSERT_EQ (read.size(), written.size());

    for (size_t i = 0; i < written.size(); ++i)
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ (read[i].triangle[k].x, written[i][k].x / 2);
            // y may be one off, since the truncation seen in the round trip can occur here too.
            EXPECT_NEAR (read[i].triangle[k].y, written[i][k].y / 2, 1);
        }
}

// Calls paint directly on an image of the viewer's size, so the viewer needs a size beforehand.
// The white fill makes each pixel that paint leaves untouched differ from the black the tests look
// for.
juce::Image Render (GuesserComponent& viewer)
{
    juce::Image image (juce::Image::RGB, viewer.getWidth(), viewer.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    viewer.paint (g);
    return image;
}

// Compares all four channels and stops at the first pixel that differs. An image without pixels
// would count as black.
bool IsAllBlack (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() != juce::Colours::black.getARGB())
                return false;

    return true;
}

TEST (GuesserComponent, EmptyOrFailedViewerPaintsPlainBlack)
{
    GuesserComponent viewer;
    viewer.setSize (64, 48);
    EXPECT_TRUE (IsAllBlack (Render (viewer)));

    ASSERT_EQ (viewer.loadFromString (oneTriangle), "");
    // Shows that the triangle was really painted; otherwise the black after the failed load would
    // prove nothing.
    EXPECT_FALSE (IsAllBlack (Render (viewer)));

    // The red component 1e300 is out of range, so the load fails and the triangle painted before
    // must be gone.
    EXPECT_EQ (viewer.loadFromString ("[1, [0, 0, 1, 1, 0, 1, 1e300, 0, 0]]"), parseError);
    EXPECT_TRUE (IsAllBlack (Render (viewer)));
}

TEST (GuesserComponent, PaintsOpaqueTrianglesLaterOnTop)
{
    GuesserComponent viewer;
    viewer.setSize (640, 480);
    // In pixels, the first triangle is red with corners (0, 0), (320, 0) and (0, 240), the second
    // blue with (160, 0), (320, 0) and (160, 240).
    ASSERT_EQ (
        viewer.loadFromString ("[1, [0, 0, 0.5, 0, 0, 0.5, 255, 0, 0], [0.25, 0, 0.5, 0, 0.25, 0.5, 0, 0, 255]]"), "");

    const auto image = Render (viewer);
    // Left of x = 160, so only the red triangle covers it.
    EXPECT_EQ (image.getPixelAt (40, 40), juce::Colour (255, 0, 0));
    EXPECT_EQ (image.getPixelAt (200, 20), juce::Colour (0, 0, 255)); // inside both: the later one
    EXPECT_EQ (image.getPixelAt (500, 400), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (0, 300), juce::Colours::black);
}

TEST (GuesserComponent, TheSameTriAtHalfSizeLooksTheSame)
{
    // A fan of triangles around the centre, as a mesh would give.
    const juce::String data{ "[1, [0,0, 1,0, 0.5,0.5, 200,40,40], [1,0, 1,1, 0.5,0.5, 40,200,40],"
                             " [1,1, 0,1, 0.5,0.5, 40,40,200], [0,1, 0,0, 0.5,0.5, 200,200,40]]" };

    GuesserComponent full, half;
    full.setSize (640, 480);
    half.setSize (320, 240);
    ASSERT_EQ (full.loadFromString (data), "");
    ASSERT_EQ (half.loadFromString (data), "");

    const auto fullImage = Render (full);
    const auto halfImage = Render (half);
    int compared = 0;

    // Away from the edges, each pixel of the small picture matches the large one at twice its place.
    for (int y = 0; y < 240; y += 3)
        for (int x = 0; x < 320; x += 3)
        {
            const auto colour = halfImage.getPixelAt (x, y);
            const auto inFull = fullImage.getPixelAt (2 * x, 2 * y);
            // The diagonals of the small picture run along 3x = 4y and 3(320 - x) = 4y. A
            // difference below 12 means less than 3 pixels up or down from one of them, where the
            // smoothing of edges may differ between the two sizes.
            const bool nearAnEdge = std::abs (x * 3 - y * 4) < 12 || std::abs ((320 - x) * 3 - y * 4) < 12 || x < 2 ||
                                    y < 2 || x > 317 || y > 237;

            if (nearAnEdge)
                continue;

            EXPECT_EQ (colour, inFull) << x << ", " << y;
            ++compared;
        }

    // The loops visit 80 * 107 = 8560 points. The bound makes sure that the skipping near edges
    // has not left the comparison almost empty.
    EXPECT_GT (compared, 7500);
}
} // namespace

} // namespace prismara
