#include "game/Utf8Text.h"

#include <cctype>

namespace prismara
{

namespace
{

// Decodes the code point at text[pos], advancing pos; returns -1 for malformed input.
long decodeNext (const std::string& text, std::size_t& pos)
{
    const auto byte = [&] (std::size_t i) { return static_cast<unsigned char> (text[i]); };
    const unsigned char lead = byte (pos);
    int length = 0;
    long codePoint = 0;
    long minimum = 0;
    if (lead < 0x80)
    {
        ++pos;
        return lead;
    }
    else if ((lead & 0xE0) == 0xC0)
    {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    }
    else
    {
        return -1;
    }
    if (pos + length > text.size())
        return -1;
    for (int i = 1; i < length; ++i)
    {
        const unsigned char next = byte (pos + i);
        if ((next & 0xC0) != 0x80)
            return -1;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return -1;
    pos += length;
    return codePoint;
}

void appendUtf8 (std::string& out, long codePoint)
{
    if (codePoint < 0x80)
    {
        out += static_cast<char> (codePoint);
    }
    else if (codePoint < 0x800)
    {
        out += static_cast<char> (0xC0 | (codePoint >> 6));
        out += static_cast<char> (0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += static_cast<char> (0xE0 | (codePoint >> 12));
        out += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += static_cast<char> (0xF0 | (codePoint >> 18));
        out += static_cast<char> (0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (codePoint & 0x3F));
    }
}

// Base letters of U+00C0..U+00FF; nullptr keeps the character as it is.
const char* const latin1Bases[64] = { "a", "a", "a", "a",     "a",  "a",  "ae", "c", "e", "e", "e",     "e", "i",
                                      "i", "i", "i", "d",     "n",  "o",  "o",  "o", "o", "o", nullptr, "o", "u",
                                      "u", "u", "u", "y",     "th", "ss", "a",  "a", "a", "a", "a",     "a", "ae",
                                      "c", "e", "e", "e",     "e",  "i",  "i",  "i", "i", "d", "n",     "o", "o",
                                      "o", "o", "o", nullptr, "o",  "u",  "u",  "u", "u", "y", "th",    "y" };

// Base letters of U+0100..U+017F (Latin Extended-A), as runs of one base letter.
struct BaseRun
{
    int count;
    const char* base;
};
const BaseRun extendedABases[] = { { 6, "a" },  { 8, "c" },  { 4, "d" }, { 10, "e" }, { 8, "g" },  { 4, "h" },
                                   { 10, "i" }, { 2, "ij" }, { 2, "j" }, { 3, "k" },  { 10, "l" }, { 9, "n" },
                                   { 6, "o" },  { 2, "oe" }, { 6, "r" }, { 8, "s" },  { 6, "t" },  { 12, "u" },
                                   { 2, "w" },  { 3, "y" },  { 6, "z" }, { 1, "s" } };

const char* baseLetters (long codePoint)
{
    if (codePoint >= 0xC0 && codePoint <= 0xFF)
        return latin1Bases[codePoint - 0xC0];
    if (codePoint >= 0x100 && codePoint <= 0x17F)
    {
        long offset = codePoint - 0x100;
        for (const auto& run : extendedABases)
        {
            if (offset < run.count)
                return run.base;
            offset -= run.count;
        }
    }
    return nullptr;
}

bool isCombiningAccent (long codePoint)
{
    return codePoint >= 0x300 && codePoint <= 0x36F;
}

} // namespace

bool Utf8Text::isValid (const std::string& text)
{
    for (std::size_t pos = 0; pos < text.size();)
        if (decodeNext (text, pos) < 0)
            return false;
    return true;
}

std::size_t Utf8Text::characterCount (const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        if (decodeNext (text, pos) < 0)
            ++pos;
    return count;
}

bool Utf8Text::hasControlCharacters (const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

std::string Utf8Text::comparable (const std::string& text)
{
    std::string folded;
    for (std::size_t pos = 0; pos < text.size();)
    {
        const long codePoint = decodeNext (text, pos);
        if (codePoint < 0)
        {
            ++pos;
            continue;
        }
        if (isCombiningAccent (codePoint))
            continue;
        if (const char* base = baseLetters (codePoint))
            folded += base;
        else if (codePoint < 0x80)
            folded += static_cast<char> (std::tolower (static_cast<int> (codePoint)));
        else
            appendUtf8 (folded, codePoint);
    }
    const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t begin = 0, end = folded.size();
    while (begin < end && isSpace (folded[begin]))
        ++begin;
    while (end > begin && isSpace (folded[end - 1]))
        --end;
    return folded.substr (begin, end - begin);
}

} // namespace prismara
