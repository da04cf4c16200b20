/*
 * Turns a URL-encoded form body into named text values and looks them up. The body is split at &
 * and = before anything is decoded, so an escaped separator stays part of its field. One bad pair
 * refuses the whole body with a badInput Refusal.
 */
#include "http/FormFields.h"

#include "game/Refusal.h"
#include "game/Utf8Text.h"
#include "http/PercentEscapes.h"

namespace prismara
{

namespace
{

std::string decode (const std::string& encoded)
{
    auto decoded = decodePercentEscapes (encoded, true);
    if (! decoded)
        throw Refusal (RefusalKind::badInput, "The request could not be read");
    return std::move (*decoded);
}

} // namespace

FormFields FormFields::parse (const std::string& body)
{
    FormFields fields;
    std::size_t start = 0;
    // The bound is inclusive, so "a=1&" ends with an empty pair at 4, which is skipped, and start
    // becomes 5.
    while (start <= body.size())
    {
        std::size_t end = body.find ('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr (start, end - start);
        if (! pair.empty())
        {
            const std::size_t equals = pair.find ('=');
            const std::string name = decode (pair.substr (0, equals));
            // Only the first = splits: "a=b=c" has the value "b=c", and a pair without = has an
            // empty value.
            const std::string value = equals == std::string::npos ? "" : decode (pair.substr (equals + 1));
            // Every field is text; NUL is refused too, as databases cannot store it in text.
            if (! Utf8Text::isValid (name) || ! Utf8Text::isValid (value) || value.find ('\0') != std::string::npos)
                throw Refusal (RefusalKind::badInput, "The request holds text that is not valid UTF-8");
            // Names are compared decoded, so "a=1&%61=2" is refused as a duplicate.
            if (! fields.values.emplace (name, value).second)
                throw Refusal (RefusalKind::badInput, "The request names a field more than once");
        }
        start = end + 1;
    }
    return fields;
}

// The reference points into this object's map and must not outlive it.
const std::string& FormFields::required (const std::string& name) const
{
    const auto found = values.find (name);
    if (found == values.end())
        throw Refusal (RefusalKind::badInput, "The request is missing the field " + name);
    return found->second;
}

bool FormFields::has (const std::string& name, const std::string& value) const
{
    const auto field = values.find (name);
    return field != values.end() && field->second == value;
}

} // namespace prismara
