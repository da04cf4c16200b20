/*
 * Decodes in a single pass from left to right and never looks at its own output again, so "%2541"
 * gives "%41" and not "A".
 */
#include "http/PercentEscapes.h"

namespace prismara
{

namespace
{

int HexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> DecodePercentEscapes (std::string_view text, bool plusMeansSpace)
{
    std::string decoded;
    decoded.reserve (text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '+' && plusMeansSpace)
        {
            decoded += ' ';
        }
        else if (c == '%')
        {
            // The bounds check covers both digits before either is read, and a bad first digit
            // makes low -1 too, so one test catches every broken escape. "%4" fails; "%2F" gives 2
            // * 16 + 15 = 47, a slash.
            const int high = i + 2 < text.size() ? HexValue (text[i + 1]) : -1;
            const int low = high >= 0 ? HexValue (text[i + 2]) : -1;
            if (low < 0)
                return std::nullopt;
            decoded += static_cast<char> (high * 16 + low);
            i += 2;
        }
        else
        {
            decoded += c;
        }
    }
    return decoded;
}

} // namespace prismara
