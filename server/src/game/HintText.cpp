/*
 * Builds a hint by splitting the subject into UTF-8 characters and writing each as itself, as an
 * underscore or as a gap. Both public methods split the subject afresh, so nothing is kept between
 * calls.
 */
#include "game/HintText.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace prismara
{

namespace
{

// The subject's characters, each as its UTF-8 bytes.
std::vector<std::string> CharactersOf (const std::string& subject)
{
    std::vector<std::string> characters;
    for (const char byte : subject)
    {
        const bool continues = (static_cast<unsigned char> (byte) & 0xC0) == 0x80;
        if (continues && ! characters.empty())
            characters.back() += byte;
        else
            characters.emplace_back (1, byte);
    }
    return characters;
}

bool IsLetter (const std::string& character)
{
    // A character of several bytes counts as a letter and so gets hidden. The cast is needed
    // because isalnum is undefined for negative char values.
    return character.size() > 1 || std::isalnum (static_cast<unsigned char> (character[0]));
}

std::int64_t LetterCount (const std::vector<std::string>& characters)
{
    return std::count_if (characters.begin(), characters.end(), IsLetter);
}

} // namespace

std::int64_t HintText::mostHints (const std::string& subject)
{
    // At least 1, so that a subject without letters still has a hint and the clamp in after()
    // keeps a valid range.
    return std::max<std::int64_t> (1, LetterCount (CharactersOf (subject)));
}

std::string HintText::after (std::int64_t hints, const std::string& subject)
{
    // The first hint shows no letter, hence hints - 1. For "red fox", mostHints is 6: hint 3 shows
    // two letters, "r e _   _ _ _", and hint 9 shows five, like hint 6.
    std::int64_t lettersShown = std::clamp<std::int64_t> (hints - 1, 0, mostHints (subject) - 1);
    std::string text;
    for (const auto& character : CharactersOf (subject))
    {
        // Three spaces part words, so the gap between them stands out from the one between letters.
        if (character == " ")
        {
            text += "   ";
            continue;
        }
        if (! text.empty() && text.back() != ' ')
            text += ' ';
        if (! IsLetter (character))
            text += character;
        else if (lettersShown > 0)
        {
            text += character;
            --lettersShown;
        }
        else
            text += '_';
    }
    return text;
}

} // namespace prismara
