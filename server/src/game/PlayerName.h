#pragma once

#include <string>

namespace prismara
{

// What makes a player name one that cannot pass for another (Unicode tables from ICU).
class PlayerName
{
public:
    // Throws a Refusal for a new name holding control, format, direction or line-break
    // characters, or beginning or ending with white space. The name must be valid UTF-8.
    static void checkNew (const std::string& name);

    // The form under which names are unique: NFKC with case folding, which also drops
    // characters that are not shown, so "Alice", "ALICE" and "ａｌｉｃｅ" share a key.
    static std::string key (const std::string& name);
};

} // namespace prismara
