#pragma once

#include <string>
#include <vector>

namespace prismara
{

// A text of subjects, one a line; blank lines and lines starting with '#' are skipped and
// trailing spaces dropped.
class SubjectList
{
public:
    // The words in order. Throws std::invalid_argument naming the first line that is not
    // a usable subject (one holding a comma, which the subject reply uses to separate its
    // fields, or text that is not printable UTF-8).
    static std::vector<std::string> parse (const std::string& text);
};

} // namespace prismara
