/*
 * Turns down a new password by throwing a Refusal, first for text that is too long or unprintable,
 * then for one that is too short, equal to the name or on the common list.
 */
#include "game/PasswordRules.h"

#include "game/Refusal.h"
#include "game/SubjectList.h"
#include "game/Utf8Text.h"
#include "storage/EmbeddedFiles.h"

#include <stdexcept>
#include <unordered_set>

namespace prismara
{

namespace
{

// The shipped list, in the form passwords are compared in, so "PASSWORD1" is "password1".
const std::unordered_set<std::string>& CommonPasswords()
{
    // Built at the first call and then kept. Initialising a local static is thread-safe, and if
    // the lambda throws, the next call tries again.
    static const auto common = []
    {
        for (const auto& file : EmbeddedFiles())
            if (file.name == "common-passwords.txt")
            {
                std::unordered_set<std::string> set;
                for (const auto& password : SubjectList::parse (file.content))
                    set.insert (Utf8Text::comparable (password));
                return set;
            }
        // An error rather than an empty set, which would let every common password through
        // unnoticed.
        throw std::logic_error ("common-passwords.txt is not embedded");
    }();
    return common;
}

} // namespace

void PasswordRules::checkNew (const std::string& name, const std::string& password)
{
    // Comes first so that the steps below see only valid UTF-8 of bounded length. This limit is in
    // bytes but the minimum is in characters: eight two-byte letters take 16 bytes and count as 8.
    if (password.size() > maxBytes || ! Utf8Text::isValid (password) || Utf8Text::hasControlCharacters (password))
        throw Refusal (RefusalKind::badInput,
                       "Passwords must be printable text of at most " + std::to_string (maxBytes) + " bytes");
    const auto comparable = Utf8Text::comparable (password);
    if (Utf8Text::characterCount (password) < minCharacters || comparable == Utf8Text::comparable (name) ||
        CommonPasswords().count (comparable) != 0)
        throw Refusal (RefusalKind::badInput, "Choose " + std::to_string (minCharacters) +
                                                  " or more characters, not your name or a common password");
}

} // namespace prismara
