#pragma once

#include <cstddef>
#include <string>

namespace prismara
{

// Checks and comparisons on UTF-8 text from players, through ICU.
class Utf8Text
{
public:
    // True for well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
    static bool isValid (const std::string& text);

    // Number of code points in valid UTF-8 text; a name's length as a player counts it.
    static std::size_t characterCount (const std::string& text);

    // True if the text holds a control character (below U+0020, or U+007F).
    static bool hasControlCharacters (const std::string& text);

    // The form in which answers are compared, in any script: surrounding white space
    // dropped, accents removed (é -> e, Ё -> Е, Ά -> Α), Latin letters without a
    // decomposition spelled in ASCII (ł -> l, æ -> ae), and case folded (ß -> ss, ς -> σ).
    // Ill-formed bytes are left out.
    static std::string comparable (const std::string& text);
};

} // namespace prismara
