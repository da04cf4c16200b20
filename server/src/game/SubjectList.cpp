/*
 * Turns a text of subjects into a list in one pass, trimming each line before judging it. The
 * first unusable line ends the parse with an exception, so no partial list is returned.
 */
#include "game/SubjectList.h"

#include "game/Utf8Text.h"

#include <stdexcept>

namespace prismara
{

std::vector<std::string> SubjectList::parse (const std::string& text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    // Skipped lines are counted too, so the number in the error matches the text.
    for (int lineNumber = 1; start < text.size(); ++lineNumber)
    {
        std::size_t end = text.find ('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr (start, end - start);
        start = end + 1;
        // Tabs are not trimmed: one at either end fails the control character test below.
        while (! line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        line.erase (0, line.find_first_not_of (' '));
        if (line.empty() || line[0] == '#')
            continue;
        // Validity is tested before the count, which expects valid UTF-8.
        if (line.find (',') != std::string::npos || ! Utf8Text::isValid (line) ||
            Utf8Text::hasControlCharacters (line) || Utf8Text::characterCount (line) > maxCharacters)
            throw std::invalid_argument ("line " + std::to_string (lineNumber) +
                                         " is not a usable subject (no commas, " + "printable UTF-8 only, at most " +
                                         std::to_string (maxCharacters) + " characters)");
        words.push_back (line);
    }
    return words;
}

} // namespace prismara
