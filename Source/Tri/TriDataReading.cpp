#include "Tri/TriDataReading.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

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
