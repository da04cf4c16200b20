#pragma once

#include <string>

namespace prismara
{

// Checks a Tri's data before it is stored, within the limits of common/TriFormat.h: a
// one-line JSON array holding the format version 1 and then triangle records of nine numbers (six coordinates as
// fractions 0..1, then red, green and blue as integers 0..255).
class TriData
{
public:
    // Returns the data without white space (so it always stands on one line), or
    // throws a Refusal that says what is wrong with it.
    static std::string validated (const std::string& text);
};

} // namespace prismara
