#include "Tri/TriDataReading.h"

#include "common/TriFormat.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

namespace prismara
{

namespace
{
// The parser adds up an integer's digits in an int64 from its first digit on, and an exponent's
// digits in an int; leading zeros add nothing.
constexpr int maximumIntegerDigits = 18;
constexpr int maximumExponentDigits = 9;

// After a minus sign the parser takes the next character, whatever it is, as the first digit and
// multiplies its code (up to 2^31) by ten for each digit that follows.
constexpr int maximumDigitsAfterOddFirstCharacter = 9;

bool IsAsciiDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

struct DigitRun
{
    int length = 0;
    int significantDigits = 0;
};

DigitRun SkipDigits (juce::CharPointer_UTF8& p)
{
    DigitRun run;

    for (; IsAsciiDigit (*p); ++p)
    {
        ++run.length;

        if (run.significantDigits > 0 || *p != '0')
            ++run.significantDigits;
    }

    return run;
}

/** Skips a quoted string as the parser reads it and returns false when the text ends inside it. */
bool SkipQuotedString (juce::CharPointer_UTF8& p)
{
    const auto quote = *p;
    ++p;

    for (;;)
    {
        if (p.isEmpty())
            return false;

        const auto c = p.getAndAdvance();

        if (c == quote)
            return true;

        // Taken as the parser takes it: a whole character, never beyond the end of the text.
        if (c == '\\')
        {
            if (p.isEmpty())
                return false;

            p.getAndAdvance();
        }
    }
}

bool IsExponentMark (juce::juce_wchar c)
{
    return c == 'e' || c == 'E';
}

/** Whether juce::String::getDoubleValue can read this text without overflowing its exponent. */
bool DoubleTextIsSafeToRead (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    for (bool pointSeen = false;; ++p)
    {
        if (IsAsciiDigit (*p))
            continue;

        if (*p == '.' && ! pointSeen)
        {
            pointSeen = true;
            continue;
        }

        break;
    }

    if (! IsExponentMark (*p))
        return true;

    ++p;

    if (*p == '-' || *p == '+')
        ++p;

    return SkipDigits (p).significantDigits <= maximumExponentDigits;
}

std::optional<float> FiniteFloatFromDouble (double value)
{
    if (! (std::abs (value) <= (double)FLT_MAX))
        return std::nullopt;

    return (float)value;
}
} // namespace

bool JsonTextIsSafeToParse (const juce::String& text, int maximumNesting)
{
    // A string built from unchecked bytes may end inside a character. The parser steps over
    // white space by each character's lead byte, which would take it past the end there, and
    // this scan relies on whole characters too.
    const auto* bytes = text.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (bytes, (int)std::min (std::strlen (bytes), (size_t)INT_MAX)))
        return false;

    auto p = text.getCharPointer();
    juce::juce_wchar previous = 0, beforePrevious = 0;
    int nesting = 0;

    const auto take = [&]
    {
        beforePrevious = previous;
        previous = p.getAndAdvance();
    };

    while (! p.isEmpty())
    {
        const auto c = *p;

        if (c == '"' || c == '\'')
        {
            // A text that ends inside a string makes the parser stop with an error there.
            if (! SkipQuotedString (p))
                return true;

            beforePrevious = 0;
            previous = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++nesting > maximumNesting)
                return false;

            take();
        }
        else if (c == ']' || c == '}')
        {
            nesting = std::max (0, nesting - 1);
            take();
        }
        else if (c == '-')
        {
            take();

            if (p.isWhitespace())
            {
                p = p.findEndOfWhitespace();
                beforePrevious = previous;
                previous = ' ';
            }

            if (p.isEmpty())
                return false;

            if (! IsAsciiDigit (*p))
            {
                take();

                if (SkipDigits (p).length > maximumDigitsAfterOddFirstCharacter)
                    return false;

                previous = beforePrevious = '0';
            }
        }
        else if (IsAsciiDigit (c))
        {
            const bool fraction = previous == '.';
            const bool exponent =
                IsExponentMark (previous) || ((previous == '-' || previous == '+') && IsExponentMark (beforePrevious));

            const auto run = SkipDigits (p);

            if (! fraction && run.significantDigits > (exponent ? maximumExponentDigits : maximumIntegerDigits))
                return false;

            previous = beforePrevious = '0';
        }
        else
        {
            take();
        }
    }

    return true;
}

std::optional<int> VarToInt (const juce::var& value)
{
    if (value.isDouble())
    {
        const auto d = (double)value;

        if (! (d > -2147483649.0 && d < 2147483648.0))
            return std::nullopt;

        return (int)d;
    }

    if (value.isString())
    {
        // juce::String::getIntValue, whose negation of the lowest int overflows: the same digits
        // are added up unsigned and negated unsigned, which gives the same answers.
        auto p = value.toString().getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';

        if (negative)
            ++p;

        juce::uint32 magnitude = 0;

        for (; IsAsciiDigit (*p); ++p)
            magnitude = magnitude * 10 + (juce::uint32) (*p - '0');

        return (int)(negative ? 0u - magnitude : magnitude);
    }

    // Ints, 64-bit ints, bools, voids, arrays and objects convert without any undefined case.
    return (int)value;
}

std::optional<float> VarToFiniteFloat (const juce::var& value)
{
    if (value.isString())
    {
        const auto text = value.toString();

        if (! DoubleTextIsSafeToRead (text))
            return std::nullopt;

        return FiniteFloatFromDouble (text.getDoubleValue());
    }

    return FiniteFloatFromDouble ((double)value);
}

namespace
{
constexpr auto parseError = "Error parsing data";
constexpr auto versionError = "Data is too old to load";

// Tri data is nested two levels deep; the JSON parser recurses once per level, so far deeper
// texts are refused before they can exhaust the stack.
constexpr int maximumNesting = 64;

// No Tri reaches beyond its own area (its fractions lie within 0 to 1). Coordinates further than
// this from the area's origin are refused: converting a product beyond the int range is
// undefined behaviour, and the software renderer's 24.8 fixed point overflows beyond 2^23.
constexpr float maximumCoordinate = 1.0e6f;

/** A fraction of the maker's width or height times the area's, in single precision,
    truncated; nothing when that is not a sensible pixel coordinate. */
std::optional<int> ScaledCoordinate (const juce::var& fraction, int areaSize)
{
    const auto value = VarToFiniteFloat (fraction);

    if (! value)
        return std::nullopt;

    const auto pixels = *value * (float)areaSize;

    if (! (std::abs (pixels) <= maximumCoordinate))
        return std::nullopt;

    return (int)pixels;
}

/** Whether the version element converts to the format's version; a value beyond the int range does not. */
bool IsCurrentVersion (const juce::var& version)
{
    const auto asInt = VarToInt (version);
    return asInt.has_value() && *asInt == TriFormat::version;
}

/** One triangle record: six fractions and three colour components. */
std::optional<ColouredTriangle> ReadRecord (const juce::Array<juce::var>& record, int width, int height)
{
    ColouredTriangle entry;

    for (int k = 0; k < 3; ++k)
    {
        // Missing numbers of a short record read as 0 (an out-of-range index gives a void var).
        const auto x = ScaledCoordinate (record[2 * k], width);
        const auto y = ScaledCoordinate (record[2 * k + 1], height);

        if (! x || ! y)
            return std::nullopt;

        entry.triangle[(size_t)k] = { *x, *y };
    }

    const auto red = VarToInt (record[6]);
    const auto green = VarToInt (record[7]);
    const auto blue = VarToInt (record[8]);

    if (! red || ! green || ! blue)
        return std::nullopt;

    // Components outside 0 to 255 keep their low eight bits.
    entry.colour = juce::Colour ((juce::uint8)*red, (juce::uint8)*green, (juce::uint8)*blue);
    return entry;
}
} // namespace

TriDataRead ReadTriData (const juce::String& triData, int width, int height)
{
    if (! JsonTextIsSafeToParse (triData, maximumNesting))
        return { {}, parseError };

    const auto parsed = juce::JSON::parse (triData);
    const auto* elements = parsed.getArray();

    if (elements == nullptr)
        return { {}, parseError };

    // An empty array has no version element; like any missing element it reads as 0.
    if (! IsCurrentVersion ((*elements)[0]))
        return { {}, versionError };

    const auto recordCount =
        std::count_if (elements->begin(), elements->end(), [] (const juce::var& element) { return element.isArray(); });

    // A larger Tri than the format admits would only make every paint crawl: a megabyte of
    // large triangles takes minutes.
    if (recordCount > TriFormat::maxTriangles)
        return { {}, parseError };

    TriDataRead read;

    for (const auto& element : *elements)
    {
        // The version, and anything else that is not a triangle record, is passed over.
        if (const auto* record = element.getArray())
        {
            const auto entry = ReadRecord (*record, width, height);

            if (! entry)
                return { {}, parseError };

            read.triangles.push_back (*entry);
        }
    }

    return read;
}

} // namespace prismara
