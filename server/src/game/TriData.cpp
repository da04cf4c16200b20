/*
 * Checks the JSON text of a Tri and reads its triangles, throwing a Refusal at the first thing
 * that does not fit. Reader moves one position forward through the text; ReadTriangles uses it for
 * the outer array and version, and ReadTriangle for each inner array. validated and triangles
 * share that path, but validated also limits the size, demands a triangle and returns the text
 * stripped of white space.
 */
#include "game/TriData.h"

#include "common/TriFormat.h"
#include "game/Refusal.h"

#include <cmath>
#include <cstdlib>

namespace prismara
{

namespace
{

// The reason completes a sentence shown to the player, so it has to start with a verb.
[[noreturn]] void Refuse (const std::string& why)
{
    throw Refusal (RefusalKind::badInput, "The Tri data " + why);
}

// A reader for the small subset of JSON that Tri data uses: arrays and numbers.
class Reader
{
public:
    explicit Reader (const std::string& text) : text (text) {}

    void skipSpace()
    {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }

    // Moves past the character only on a match, so a caller can try one and go on to another, as
    // the loop over triangles does with the comma.
    bool take (char c)
    {
        skipSpace();
        if (pos < text.size() && text[pos] == c)
        {
            ++pos;
            return true;
        }
        return false;
    }

    void expect (char c)
    {
        if (! take (c))
            Refuse ("is not valid");
    }

    // The grammar is checked by hand before strtod sees the text, because strtod alone would also
    // accept forms that JSON lacks, such as "inf", "0x10" or "+1".
    double number()
    {
        skipSpace();
        const std::size_t start = pos;
        if (pos < text.size() && text[pos] == '-')
            ++pos;
        if (! digits (false))
            Refuse ("is not valid");
        if (pos < text.size() && text[pos] == '.')
        {
            ++pos;
            if (! digits (true))
                Refuse ("is not valid");
        }
        if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E'))
        {
            ++pos;
            if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
                ++pos;
            if (! digits (true))
                Refuse ("is not valid");
        }
        const double value = std::strtod (text.substr (start, pos - start).c_str(), nullptr);
        // Well-formed digits can still overflow: 1e999 becomes infinity and is refused here.
        if (! std::isfinite (value))
            Refuse ("holds a number out of range");
        return value;
    }

    bool atEnd()
    {
        skipSpace();
        return pos == text.size();
    }

private:
    // JSON integer parts have no leading zeros; fraction and exponent digits may.
    bool digits (bool leadingZerosAllowed)
    {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        if (pos == start)
            return false;
        // "0" passes as a single digit and "05" fails as an integer part, while the same "05" is
        // fine after a point or an exponent.
        return leadingZerosAllowed || pos - start == 1 || text[start] != '0';
    }

    // Only a reference, so the text must outlive the reader.
    const std::string& text;
    std::size_t pos = 0;
};

TriTriangle ReadTriangle (Reader& reader)
{
    TriTriangle triangle{};
    reader.expect ('[');
    for (int i = 0; i < 9; ++i)
    {
        if (i > 0 && ! reader.take (','))
            Refuse ("has a triangle that is not nine numbers");
        const double value = reader.number();
        if (i < 6 && (value < 0.0 || value > 1.0))
            Refuse ("has a corner outside the picture");
        // The value is judged, not its spelling: 255.0 and 2.55e2 pass as 255, while 0.5 is
        // refused. The cast below is exact because of this test.
        if (i >= 6 && (value < 0.0 || value > 255.0 || value != std::floor (value)))
            Refuse ("has a colour that is not a whole number from 0 to 255");
        if (i < 6)
            triangle.corners[static_cast<std::size_t> (i)] = value;
        else
            triangle.colour[static_cast<std::size_t> (i - 6)] = static_cast<int> (value);
    }
    if (! reader.take (']'))
        Refuse ("has a triangle that is not nine numbers");
    return triangle;
}

std::vector<TriTriangle> ReadTriangles (const std::string& text)
{
    Reader reader (text);
    reader.expect ('[');
    if (reader.number() != TriFormat::version)
        Refuse ("is not in format version " + std::to_string (TriFormat::version));
    std::vector<TriTriangle> triangles;
    while (reader.take (','))
    {
        // Tested before the next triangle is read, so exactly maxTriangles are accepted and the
        // vector never grows past that.
        if (triangles.size() == static_cast<std::size_t> (TriFormat::maxTriangles))
            Refuse ("has too many triangles");
        triangles.push_back (ReadTriangle (reader));
    }
    reader.expect (']');
    if (! reader.atEnd())
        Refuse ("is not valid");
    return triangles;
}

} // namespace

std::string TriData::validated (const std::string& text)
{
    // Measured before white space is removed, so spaces count towards the limit, and oversized
    // text is turned away without being parsed.
    if (text.size() > TriFormat::maxBytes)
        Refuse ("is too large");
    if (ReadTriangles (text).empty())
        Refuse ("has no triangles");

    // Stripping cannot join two numbers into one: text such as "1 2" has already failed, as a
    // comma or bracket must stand between them.
    std::string compact;
    compact.reserve (text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            compact += c;
    return compact;
}

// Has no size or emptiness test of its own: an array holding just the version gives an empty list.
std::vector<TriTriangle> TriData::triangles (const std::string& text)
{
    return ReadTriangles (text);
}

} // namespace prismara
