#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace prismara
{

// A text of subjects, one a line; blank lines and lines starting with '#' are skipped and
// surrounding spaces dropped.
class SubjectList
{
public:
    // A subject is a word or a few to guess; far longer text is a mistake in the file.
    static constexpr std::size_t maxCharacters = 100;

    // The words in order. Throws std::invalid_argument naming the first line that is not
    // a usable subject (one holding a comma, which the subject reply uses to separate its
    // fields, text that is not printable UTF-8, or longer than maxCharacters).
    static std::vector<std::string> parse (const std::string& text);
};

} // namespace prismara
