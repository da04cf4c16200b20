#include "game/Utf8Text.h"

#include <memory>
#include <stdexcept>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace prismara
{

namespace
{

// Calls back for each code point of the text, with a negative one for an ill-formed sequence.
template <typename Visit> void ForEachCodePoint (const std::string& text, Visit visit)
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (text.data());
    const auto length = static_cast<int32_t> (text.size());
    for (int32_t i = 0; i < length;)
    {
        UChar32 c;
        U8_NEXT (bytes, i, length, c);
        visit (c);
    }
}

// Accents come off as the combining marks of the decomposed text; the Latin letters that do
// not decompose (ł, ø, æ, þ, ...) are spelled in ASCII by ICU's Latin-ASCII rules.
constexpr const char* foldingRules = "NFD; [:Nonspacing Mark:] Remove; Latin-ASCII; NFC";

std::unique_ptr<icu::Transliterator> MakeFolding()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> folding (
        icu::Transliterator::createInstance (foldingRules, UTRANS_FORWARD, status));
    if (U_FAILURE (status) || ! folding)
        throw std::runtime_error (std::string ("ICU cannot remove accents: ") + u_errorName (status));
    return folding;
}

// A transliterator is not to be shared between threads while it works; each thread keeps
// one, made from a copy of the first.
icu::Transliterator& Folding()
{
    static const std::unique_ptr<icu::Transliterator> first = MakeFolding();
    thread_local const std::unique_ptr<icu::Transliterator> own (first->clone());
    return *own;
}

} // namespace

bool Utf8Text::isValid (const std::string& text)
{
    bool valid = true;
    ForEachCodePoint (text, [&valid] (UChar32 c) { valid = valid && c >= 0; });
    return valid;
}

std::size_t Utf8Text::characterCount (const std::string& text)
{
    std::size_t count = 0;
    ForEachCodePoint (text, [&count] (UChar32) { ++count; });
    return count;
}

bool Utf8Text::hasControlCharacters (const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

std::string Utf8Text::comparable (const std::string& text)
{
    icu::UnicodeString wellFormed;
    ForEachCodePoint (text,
                      [&wellFormed] (UChar32 c)
                      {
                          if (c >= 0)
                              wellFormed.append (c);
                      });
    Folding().transliterate (wellFormed);
    wellFormed.foldCase().trim();
    std::string folded;
    wellFormed.toUTF8String (folded);
    return folded;
}

} // namespace prismara
