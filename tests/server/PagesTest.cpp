// What the gallery's page and pictures are made of: escaped player text, the viewer's pixels
// and colours, the page's parts, and which picture addresses name a Tri.
#include "routes/GalleryRoutes.h"
#include "pages/GalleryPage.h"
#include "pages/MarkupText.h"
#include "pages/TriSvg.h"

#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

// Counts overlapping matches too, since the search resumes one character after the last match:
// "aa" occurs twice in "aaa".
std::size_t Occurrences (const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + 1))
        ++count;
    return count;
}

TEST (MarkupTextTest, EscapesMarkupAndReplacesWhatIsNotText)
{
    // The expected \xEF\xBF\xBD is U+FFFD, the replacement character. A well-formed character that
    // is not allowed gives one of them: the control U+0085 and the noncharacters U+FFFE and
    // U+FDD0. In malformed sequences each byte gives its own, so the overlong two-byte form of "<"
    // gives two and the surrogate three. The NUL case passes its length, as the string would
    // otherwise end at the NUL, and its expected text is split so that the "b" is not read as
    // another hex digit of the escape.
    const std::pair<std::string, std::string> cases[] = {
        { "plain name", "plain name" },
        { "<script>alert(\"x\")</script>", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;" },
        { "Tom & 'Jerry'", "Tom &amp; &#39;Jerry&#39;" },
        { "&amp;", "&amp;amp;" },
        { "caf\xC3\xA9 \xF0\x9F\x8E\xA8", "caf\xC3\xA9 \xF0\x9F\x8E\xA8" },
        { std::string ("a\0b", 3), "a\xEF\xBF\xBD"
                                   "b" },
        { "tab\there\x7F", "tab\xEF\xBF\xBDhere\xEF\xBF\xBD" },
        { "c1 \xC2\x85", "c1 \xEF\xBF\xBD" },
        { "nonchar \xEF\xBF\xBE \xEF\xB7\x90", "nonchar \xEF\xBF\xBD \xEF\xBF\xBD" },
        { "stray \xFF byte", "stray \xEF\xBF\xBD byte" },
        { "cut \xC3", "cut \xEF\xBF\xBD" },
        { "overlong \xC0\xBC", "overlong \xEF\xBF\xBD\xEF\xBF\xBD" },
        { "surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ (MarkupText::escaped (text), escaped) << text;
}

TEST (TriSvgTest, CornersLandOnTheViewersPixels)
{
    struct Case
    {
        double fraction;
        int x; // of 320
        int y; // of 240
    };
    // The last case differs from 0.2625 by 1e-8, less than the step of about 3e-8 between
    // neighbouring floats there, so both become the same float and the same pixels. In double
    // precision 0.26249999 * 320 is 83.999997, which would be truncated to 83 instead of 84.
    const Case cases[] = {
        { 0.0, 0, 0 },
        { 1.0, 320, 240 },
        { 0.5, 160, 120 },
        // The product in single precision falls just below 63 and is truncated; in double
        // precision it would be 63.
        { 0.2625, 84, 62 },
        // The fraction rounds to 1 in single precision; in double precision this would be 319, 239.
        { 0.999999999, 320, 240 },
        { 0.26249999, 84, 62 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (TriSvg::pixel (c.fraction, TriSvg::width), c.x) << c.fraction;
        EXPECT_EQ (TriSvg::pixel (c.fraction, TriSvg::height), c.y) << c.fraction;
    }
}

TEST (TriSvgTest, DrawsEachTriangleInOrderOnBlackInItsColour)
{
    // The first triangle's corners scale to 0.25 * 320 = 80 and 0.5 * 240 = 120, and so on. The
    // second has a corner at the 0.2625 that rounds differently per precision, and a colour whose
    // parts 0, 15 and 16 show that each is padded to two hex digits: 00, 0f, 10.
    const std::vector<TriTriangle> triangles = {
        { { 0.25, 0.5, 0.75, 0.5, 0.5, 1.0 }, { 255, 128, 0 } },
        { { 0, 0, 1, 0, 0.2625, 1 }, { 0, 15, 16 } },
    };
    EXPECT_EQ (TriSvg::element (triangles, "Tri 7 by <b>"),
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"320\" height=\"240\" viewBox=\"0 0 320 240\""
               " role=\"img\"><title>Tri 7 by &lt;b&gt;</title>"
               "<rect width=\"320\" height=\"240\" fill=\"#000000\"/>"
               "<g stroke-width=\"1\" stroke-linejoin=\"bevel\">"
               "<polygon points=\"80,120 240,120 160,240\" fill=\"#ff8000\" stroke=\"#ff8000\"/>"
               "<polygon points=\"0,0 320,0 84,240\" fill=\"#000f10\" stroke=\"#000f10\"/>"
               "</g></svg>");
}

TEST (TriSvgTest, AFileIsTheElementAfterAnXmlDeclaration)
{
    // The expected file is built from element() itself, so this pins only the declaration and the
    // line ends around it; the drawing is pinned by the test above.
    const std::vector<TriTriangle> triangles = { { { 0, 0, 1, 0, 0, 1 }, { 1, 2, 3 } } };
    EXPECT_EQ (TriSvg::document (triangles, "t"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + TriSvg::element (triangles, "t") + "\n");
    // A Tri without triangles is plain black, as in the viewer.
    EXPECT_NE (TriSvg::element ({}, "t").find ("<g stroke-width=\"1\" stroke-linejoin=\"bevel\"></g>"),
               std::string::npos);
}

TEST (GalleryPageTest, ShowsEachTriWithItsMakerSolvesAndDifficulty)
{
    // The solve counts 3, 1 and 0 reach the three wordings: "3 players", "1 player" and "not
    // solved yet". The second maker's name holds markup and an ampersand, to be escaped both in
    // the alt attribute and in the visible text.
    const std::vector<GalleryTri> tris = {
        { 12, "amy", 3, 41 },
        { 5, "<i>bob</i> & co", 1, 70 },
        { 2, "cy", 0, 50 },
    };
    const auto page = GalleryPage::html (tris);

    // rfind with position 0 can only match at the very start, so this checks that the page begins
    // with the doctype.
    EXPECT_EQ (page.rfind ("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
    EXPECT_NE (page.find ("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
               std::string::npos);
    EXPECT_EQ (Occurrences (page, "<li>"), 3u);
    // The page keeps the order of the vector it is given: 12, 5, 2.
    EXPECT_LT (page.find ("tri/12.svg"), page.find ("tri/5.svg"));
    EXPECT_LT (page.find ("tri/5.svg"), page.find ("tri/2.svg"));
    // The pictures are the Tris' own files, not copies inside the page.
    EXPECT_NE (page.find ("<a href=\"tri/12.svg\"><img src=\"tri/12.svg\" width=\"320\" height=\"240\""
                          " alt=\"Tri 12 by amy\"></a>"),
               std::string::npos);
    EXPECT_NE (page.find ("alt=\"Tri 5 by &lt;i&gt;bob&lt;/i&gt; &amp; co\""), std::string::npos);
    EXPECT_EQ (page.find ("<polygon"), std::string::npos);
    EXPECT_NE (page.find ("Tri 12 by <bdi class=\"maker\">amy</bdi><span class=\"numbers\">solved by 3 players,"
                          " difficulty 41 of 100</span>"),
               std::string::npos);
    EXPECT_NE (page.find ("<bdi class=\"maker\">&lt;i&gt;bob&lt;/i&gt; &amp; co</bdi><span class=\"numbers\">solved by"
                          " 1 player, difficulty 70 of 100"),
               std::string::npos);
    EXPECT_NE (page.find ("not solved yet, difficulty 50 of 100"), std::string::npos);
    EXPECT_EQ (page.find ("<i>"), std::string::npos);
    // Nothing that would load from elsewhere: the three pictures come from beside the page.
    EXPECT_EQ (Occurrences (page, "src="), 3u);
    // Equal counts here and in the line before mean that each src on the page is a relative
    // address under tri/.
    EXPECT_EQ (Occurrences (page, "src=\"tri/"), 3u);
    EXPECT_EQ (page.find ("//"), std::string::npos);
}

TEST (GalleryPageTest, AnEmptyGallerySaysSo)
{
    const auto page = GalleryPage::html ({});
    EXPECT_NE (page.find ("<p>No Tris yet: be the first to make one.</p>"), std::string::npos);
    // The sentence replaces the list; an empty <ul> must not be left beside it.
    EXPECT_EQ (page.find ("<ul>"), std::string::npos);
}

TEST (GalleryRoutesTest, OnlyDigitsBeforeSvgNameATri)
{
    // The optional keeps the id 0 apart from no id. Leading zeros are accepted, so "007" is 7, and
    // the longer run of nines is refused because it exceeds the int64 maximum of
    // 9223372036854775807. Signs and a leading space are listed because library functions such as
    // stoll would take them. The suffix is matched by case, and "%31" stays as it is: triIdIn does
    // not decode it to "1".
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        { "12.svg", 12 },
        { "0.svg", 0 },
        { "007.svg", 7 },
        { "999999999999999999.svg", 999999999999999999 },
        { "9999999999999999999.svg", std::nullopt },
        { ".svg", std::nullopt },
        { "12", std::nullopt },
        { "12.SVG", std::nullopt },
        { "12.svg.svg", std::nullopt },
        { "-1.svg", std::nullopt },
        { "+1.svg", std::nullopt },
        { " 1.svg", std::nullopt },
        { "1 .svg", std::nullopt },
        { "1e3.svg", std::nullopt },
        { "12/3.svg", std::nullopt },
        { "%31.svg", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ (GalleryRoutes::triIdIn (name), id) << name;
}

} // namespace
} // namespace prismara::test
