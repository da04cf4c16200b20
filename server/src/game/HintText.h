#pragma once

#include <cstdint>
#include <string>

namespace prismara
{

// What a guesser is shown of a subject after taking hints: the first hint is the word's shape,
// each letter a "_" and the words apart as in the subject; every further hint shows one more
// letter from the start. The last letter is never shown, so hints never give the word away.
class HintText
{
public:
    // How many hints the subject has: the shape, then every letter but one.
    static std::int64_t mostHints (const std::string& subject);
    // The hint after the given number of hints (1 to mostHints).
    static std::string after (std::int64_t hints, const std::string& subject);
};

} // namespace prismara
