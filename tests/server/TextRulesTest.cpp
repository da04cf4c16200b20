// The text rules under the scripts: UTF-8 checks, answer comparison and Tri data.
#include "game/Refusal.h"
#include "game/TriData.h"
#include "game/Utf8Text.h"

#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

TEST (Utf8TextTest, ValidityAndLength)
{
    // The invalid cases are, in order, a lead byte without its continuation, an overlong form of
    // U+0000, a surrogate, U+110000 (one past the last code point) and a byte that UTF-8 never
    // uses.
    const std::pair<std::string, bool> cases[] = {
        { "plain", true },
        { "\xC3\xA9t\xC3\xA9", true },
        { "\xF0\x9F\x8E\xA8", true },
        { "\xC3", false },
        { "\xC0\x80", false },
        { "\xED\xA0\x80", false }, // surrogate
        { "\xF4\x90\x80\x80", false },
        { "\xFF", false },
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ (Utf8Text::isValid (text), valid) << text;
    // Counts code points, not bytes: both texts are five bytes long but hold 3 and 2 characters.
    EXPECT_EQ (Utf8Text::characterCount ("\xC3\xA9t\xC3\xA9"), 3u);
    EXPECT_EQ (Utf8Text::characterCount ("\xF0\x9F\x8E\xA8x"), 2u);
}

// Some literals are split after an escape because C++ reads as many hex digits as follow: "\x89"
// directly before "CLAIR" would take the C into the escape.
TEST (Utf8TextTest, AnswersCompareWithoutCaseAccentsOrOuterSpaceInEveryScript)
{
    // Each answer against the word it must (or must not) match.
    const struct
    {
        const char* answer;
        const char* word;
        bool same;
    } cases[] = {
        { "\xC3\x89"
          "CLAIR",
          "eclair", true }, // ÉCLAIR
        { "\xC3\x89"
          "clair",
          "eclair", true }, // Éclair
        { "  Cr\xC3\xA8me Br\xC3\xBBL\xC3\xA9\xC3\xA9 ", "creme brulee", true },
        { "Stra\xC3\x9F"
          "e",
          "strasse", true }, // Straße
        { "\xC5\x81\xC3\xB3"
          "d\xC5\xBA",
          "lodz", true },                                     // Łódź
        { "\xC3\x86ther", "aether", true },                   // Æther
        { "\xCE\x86\xCE\xA1\xCE\xA4\xCE\x9F\xCE\xA3",         // ΆΡΤΟΣ
          "\xCE\xB1\xCF\x81\xCF\x84\xCE\xBF\xCF\x82", true }, // αρτος
        { "\xD0\x81\xD0\x96", "\xD0\xB5\xD0\xB6", true },     // ЁЖ, еж
        { "e\xCC\x81"
          "clair",
          "\xC3\xA9"
          "clair",
          true }, // combining accent, precomposed
        { "ice  cream", "ice cream", false },
        { "\xCE\xB1\xCF\x81\xCF\x84\xCE\xBF\xCF\x82", "artos", false }, // no script is spelled in another
        { "pear", "bear", false },
    };
    // Both sides are folded and then compared as plain strings. The cases expected to differ show
    // that inner spaces count and that Greek letters do not become Latin ones.
    for (const auto& [answer, word, same] : cases)
        EXPECT_EQ (Utf8Text::comparable (answer) == Utf8Text::comparable (word), same) << answer << " / " << word;
    EXPECT_EQ (Utf8Text::comparable ("  Cr\xC3\xA8me Br\xC3\xBBL\xC3\xA9\xC3\xA9 "), "creme brulee");
    // A byte that is not valid UTF-8 is dropped, and the text around it is kept.
    EXPECT_EQ (Utf8Text::comparable ("ok\xFF!"), "ok!");
}

TEST (TriDataTest, ValidDataComesBackWithoutWhiteSpace)
{
    // Only the white space goes: numbers keep their spelling, so "1.0" and "2.5e-1" come back as
    // sent, and 1.0 passes as format version 1.
    EXPECT_EQ (TriData::validated (" [1.0, [0,0,1,1,0.5,0.25,0,255,10]]\n"), "[1.0,[0,0,1,1,0.5,0.25,0,255,10]]");
    EXPECT_EQ (TriData::validated ("[1,[0,0,1,1,0.5,2.5e-1,0,255,10]]"), "[1,[0,0,1,1,0.5,2.5e-1,0,255,10]]");
}

TEST (TriDataTest, TrianglesReadInOrderWithCornersAndColours)
{
    // After the version, each triangle is nine numbers: six for the corners, then three for the
    // colour.
    const auto triangles = TriData::triangles ("[1, [0,0.5,1,1,0.25,2.5e-1,0,255,10],[1,1,0,0,0.125,0.75,7,8,9]]");
    ASSERT_EQ (triangles.size(), 2u);
    // Comparing doubles exactly works here because 0.125, 0.25, 0.5 and 0.75 have exact binary
    // forms.
    EXPECT_EQ (triangles[0].corners, (std::array<double, 6>{ 0, 0.5, 1, 1, 0.25, 0.25 }));
    EXPECT_EQ (triangles[0].colour, (std::array<int, 3>{ 0, 255, 10 }));
    EXPECT_EQ (triangles[1].corners, (std::array<double, 6>{ 1, 1, 0, 0, 0.125, 0.75 }));
    EXPECT_EQ (triangles[1].colour, (std::array<int, 3>{ 7, 8, 9 }));
    // Reading accepts data without triangles, which validated() refuses, but a triangle with too
    // few numbers still throws.
    EXPECT_TRUE (TriData::triangles ("[1]").empty());
    EXPECT_THROW (TriData::triangles ("[1,[0,0,1]]"), Refusal);
}

TEST (TriDataTest, RefusalsSayWhatIsWrong)
{
    // Each text breaks one rule: a colour one above 255, a corner at 1.25 where 1 is still
    // allowed, an empty list and a wrong version.
    const std::pair<std::string, std::string> cases[] = {
        { "[1,[0,0,1,1,0.5,0.25,0,256,10]]", "The Tri data has a colour that is not a whole number from 0 to 255" },
        { "[1,[0,0,1,1,0.5,1.25,0,255,10]]", "The Tri data has a corner outside the picture" },
        { "[1]", "The Tri data has no triangles" },
        { "[3,[0,0,1,1,0.5,0.25,0,255,10]]", "The Tri data is not in format version 1" },
    };
    for (const auto& [data, text] : cases)
    {
        try
        {
            TriData::validated (data);
            // Reached only when nothing was thrown; without it, accepted data would pass the test
            // unnoticed.
            ADD_FAILURE() << data << " was accepted";
        }
        catch (const Refusal& refusal)
        {
            EXPECT_EQ (refusal.what(), text);
        }
    }
}

} // namespace
} // namespace prismara::test
