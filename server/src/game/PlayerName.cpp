/*
 * Vets new player names and derives the key under which differing spellings count as one name,
 * using ICU's Unicode tables. checkNew walks the raw UTF-8 and throws on the first character it
 * will not have, then looks at both ends; key folds whatever it is given and judges nothing.
 * Neither keeps state between calls.
 */
#include "game/PlayerName.h"

#include "game/Refusal.h"

#include <stdexcept>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace prismara
{

namespace
{

bool IsHidden (UChar32 c)
{
    switch (u_charType (c))
    {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return u_hasBinaryProperty (c, UCHAR_BIDI_CONTROL);
    }
}

} // namespace

void PlayerName::checkNew (const std::string& name)
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (name.data());
    const auto length = static_cast<int32_t> (name.size());
    // -1 means no character was read yet, so an empty name passes both tests here.
    UChar32 first = -1;
    UChar32 last = -1;
    for (int32_t i = 0; i < length;)
    {
        UChar32 c;
        U8_NEXT (bytes, i, length, c);
        // U8_NEXT has moved i past the sequence and left c negative if it was ill-formed, so
        // broken bytes are refused too.
        if (c < 0 || IsHidden (c))
            throw Refusal (RefusalKind::badInput,
                           "Usernames cannot hold control, formatting, text direction or line break characters");
        if (first < 0)
            first = c;
        last = c;
    }
    if (first >= 0 && (u_isUWhiteSpace (first) || u_isUWhiteSpace (last)))
        throw Refusal (RefusalKind::badInput, "Usernames cannot begin or end with a space");
}

std::string PlayerName::key (const std::string& name)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be deleted here.
    const auto* folding = icu::Normalizer2::getNFKCCasefoldInstance (status);
    if (U_FAILURE (status))
        throw std::runtime_error (std::string ("ICU has no NFKC case folding: ") + u_errorName (status));
    const auto folded = folding->normalize (icu::UnicodeString::fromUTF8 (name), status);
    if (U_FAILURE (status))
        throw std::runtime_error (std::string ("ICU cannot normalise a name: ") + u_errorName (status));
    std::string key;
    folded.toUTF8String (key);
    return key;
}

} // namespace prismara
