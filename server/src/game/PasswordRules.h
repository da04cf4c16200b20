#pragma once

#include <cstddef>
#include <string>

namespace prismara
{

// What a password a player chooses must be, after NIST SP 800-63B: long enough, neither
// the player's name nor one of the most common passwords (a list compiled into the server),
// and nothing else demanded of it.
class PasswordRules
{
public:
    static constexpr std::size_t minCharacters = 8;
    static constexpr std::size_t maxBytes = 1024;

    // Throws a Refusal, in one sentence the start screen shows, for a new password that
    // breaks a rule; text that is not printable UTF-8 or longer than maxBytes is refused too.
    static void checkNew (const std::string& name, const std::string& password);
};

} // namespace prismara
