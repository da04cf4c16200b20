/*
 * Splits a form body into decoded names and values and keeps them in a map that the other methods
 * read. Bad input, while parsing or when a field is read, is thrown as a Refusal of kind badInput.
 */
#include "routes/FormFields.h"

#include "game/Refusal.h"
#include "game/Utf8Text.h"
#include "http/PercentEscapes.h"

namespace prismara
{

namespace
{

std::string Decode (const std::string& encoded)
{
    auto decoded = DecodePercentEscapes (encoded, true);
    if (! decoded)
        throw Refusal (RefusalKind::badInput, "The request could not be read");
    return std::move (*decoded);
}

} // namespace

FormFields FormFields::parse (const std::string& body)
{
    FormFields fields;
    std::size_t start = 0;
    // With <= an empty body runs one round, whose empty pair is skipped. For "a=1&b=2" start goes
    // 0, 4, 8 and passes the size of 7.
    while (start <= body.size())
    {
        std::size_t end = body.find ('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr (start, end - start);
        if (! pair.empty())
        {
            // Split before decoding, so an escaped & or = stays part of its value. Only the first
            // = separates: "a=b=c" gives "b=c", and a name without = gets an empty value.
            const std::size_t equals = pair.find ('=');
            const std::string name = Decode (pair.substr (0, equals));
            const std::string value = equals == std::string::npos ? "" : Decode (pair.substr (equals + 1));
            // Every field is text; NUL is refused too, as databases cannot store it in text.
            if (! Utf8Text::isValid (name) || ! Utf8Text::isValid (value) || value.find ('\0') != std::string::npos)
                throw Refusal (RefusalKind::badInput, "The request holds text that is not valid UTF-8");
            // Names are compared decoded, so "a" and "%61" count as the same field.
            if (! fields.values.emplace (name, value).second)
                throw Refusal (RefusalKind::badInput, "The request names a field more than once");
        }
        start = end + 1;
    }
    return fields;
}

// The reference points into the map, so it must not be used after this FormFields is gone.
const std::string& FormFields::required (const std::string& name) const
{
    const auto found = values.find (name);
    if (found == values.end())
        throw Refusal (RefusalKind::badInput, "The request is missing the field " + name);
    return found->second;
}

std::string FormFields::optional (const std::string& name) const
{
    const auto found = values.find (name);
    return found == values.end() ? std::string() : found->second;
}

bool FormFields::has (const std::string& name, const std::string& value) const
{
    const auto field = values.find (name);
    return field != values.end() && field->second == value;
}

std::int64_t FormFields::wholeNumber (const std::string& name, std::int64_t max, const std::string& what) const
{
    const auto& text = required (name);
    // Made up front because the three checks below throw the same refusal.
    const Refusal refusal (RefusalKind::badInput,
                           "The " + what + " must be a whole number from 0 to " + std::to_string (max));
    // More digits could pass the largest 64-bit number before the range is checked.
    if (text.empty() || text.size() > 18)
        throw refusal;
    std::int64_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            throw refusal;
        // "42" goes from 0 to 4 to 42; leading zeros are accepted but count towards the 18 digits.
        value = value * 10 + (c - '0');
    }
    if (value > max)
        throw refusal;
    return value;
}

} // namespace prismara
