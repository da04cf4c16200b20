/*
 * Walks the text one UTF-8 sequence at a time and builds a new string from it. Decode checks the
 * bytes at a position, IsShownAsText judges the code point they give, and escaped then appends a
 * character reference, the original bytes or U+FFFD before it moves on.
 */
#include "pages/MarkupText.h"

#include <cstdint>
#include <utility>

namespace prismara
{

namespace
{

constexpr const char* replacement = "\xEF\xBF\xBD";

// The code point of the UTF-8 sequence at text[pos], and its length in bytes; a length of 0
// when the bytes there are not UTF-8 (a stray or missing continuation byte, an overlong form,
// a surrogate, a code point past U+10FFFF).
std::pair<std::uint32_t, std::size_t> Decode (const std::string& text, std::size_t pos)
{
    const auto lead = static_cast<unsigned char> (text[pos]);
    if (lead < 0x80)
        return { lead, 1 };
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    // The lowest code point that needs this length. C0 AF decodes to 0x2F in two bytes, below
    // 0x80, so the overlong slash is refused.
    std::uint32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        codePoint = lead & 0x1Fu;
        smallest = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        codePoint = lead & 0x0Fu;
        smallest = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        codePoint = lead & 0x07u;
        smallest = 0x10000;
    }
    else
        return { 0, 0 };
    // Comes before the loop, which would otherwise read past the end when the text stops inside a
    // sequence.
    if (pos + length > text.size())
        return { 0, 0 };
    for (std::size_t i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char> (text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return { 0, 0 };
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < smallest || surrogate || codePoint > 0x10FFFF)
        return { 0, 0 };
    return { codePoint, length };
}

bool IsShownAsText (std::uint32_t codePoint)
{
    const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
    // The mask drops the plane and the last bit, so it matches the last two code points of each
    // plane: U+FFFE, U+FFFF, U+1FFFE and so on.
    const bool nonCharacter = (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
    return ! control && ! nonCharacter;
}

} // namespace

std::string MarkupText::escaped (const std::string& text)
{
    std::string safe;
    safe.reserve (text.size());
    for (std::size_t pos = 0; pos < text.size();)
    {
        const auto [codePoint, length] = Decode (text, pos);
        if (length == 0 || ! IsShownAsText (codePoint))
        {
            safe += replacement;
            // A broken sequence gives up one byte only, so C3 followed by A becomes U+FFFD and A.
            // Adding its length of 0 would loop forever.
            pos += length == 0 ? 1 : length;
            continue;
        }
        switch (codePoint)
        {
        case '&':
            safe += "&amp;";
            break;
        case '<':
            safe += "&lt;";
            break;
        case '>':
            safe += "&gt;";
            break;
        case '"':
            safe += "&quot;";
            break;
        case '\'':
            safe += "&#39;";
            break;
        default:
            safe.append (text, pos, length);
        }
        pos += length;
    }
    return safe;
}

} // namespace prismara
