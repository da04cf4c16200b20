#include "game/CloseAnswer.h"

#include "game/Utf8Text.h"

namespace prismara
{

namespace
{

// Typing slips are judged on subjects at least this long.
constexpr std::size_t shortestForSlips = 5;

// Code points, so that a slip on an accented letter counts as one.
std::u32string CodePointsOf (const std::string& text)
{
    std::u32string points;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char> (text[i + k]) & 0x3F);
        points += point;
        i += length;
    }
    return points;
}

bool EndsWith (const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare (text.size() - ending.size(), ending.size(), ending) == 0;
}

// The plural of a regular English noun as its singular ends, or the singular of one.
bool IsOtherNumber (const std::string& singular, const std::string& plural)
{
    if (plural == singular + "s" || plural == singular + "es")
        return true;
    return EndsWith (singular, "y") && plural == singular.substr (0, singular.size() - 1) + "ies";
}

// True when one edit of a letter added, dropped, changed or two neighbours swapped turns a into b.
bool IsOneSlipApart (const std::u32string& a, const std::u32string& b)
{
    if (a == b)
        return false;
    const auto& shorter = a.size() <= b.size() ? a : b;
    const auto& longer = a.size() <= b.size() ? b : a;
    if (longer.size() - shorter.size() > 1)
        return false;
    std::size_t first = 0;
    while (first < shorter.size() && shorter[first] == longer[first])
        ++first;
    if (shorter.size() < longer.size())
        return shorter.compare (first, std::u32string::npos, longer, first + 1, std::u32string::npos) == 0;
    if (shorter.compare (first + 1, std::u32string::npos, longer, first + 1, std::u32string::npos) == 0)
        return true;
    return first + 1 < shorter.size() && shorter[first] == longer[first + 1] && shorter[first + 1] == longer[first] &&
           shorter.compare (first + 2, std::u32string::npos, longer, first + 2, std::u32string::npos) == 0;
}

} // namespace

bool CloseAnswer::isClose (const std::string& answer, const std::string& subject)
{
    const auto given = Utf8Text::comparable (answer);
    const auto wanted = Utf8Text::comparable (subject);
    if (given.empty() || given == wanted)
        return false;
    if (IsOtherNumber (wanted, given) || IsOtherNumber (given, wanted))
        return true;
    const auto wantedLetters = CodePointsOf (wanted);
    return wantedLetters.size() >= shortestForSlips && IsOneSlipApart (CodePointsOf (given), wantedLetters);
}

} // namespace prismara
