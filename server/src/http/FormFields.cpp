#include "http/FormFields.h"

#include "game/Refusal.h"
#include "game/Utf8Text.h"

namespace prismara
{

namespace
{

int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string decode (const std::string& encoded)
{
    std::string decoded;
    decoded.reserve (encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i)
    {
        const char c = encoded[i];
        if (c == '+')
        {
            decoded += ' ';
        }
        else if (c == '%')
        {
            const int high = i + 2 < encoded.size() ? hexValue (encoded[i + 1]) : -1;
            const int low = high >= 0 ? hexValue (encoded[i + 2]) : -1;
            if (low < 0)
                throw Refusal (RefusalKind::badInput, "The request could not be read");
            decoded += static_cast<char> (high * 16 + low);
            i += 2;
        }
        else
        {
            decoded += c;
        }
    }
    return decoded;
}

} // namespace

FormFields FormFields::parse (const std::string& body)
{
    FormFields fields;
    std::size_t start = 0;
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
            const std::string value = equals == std::string::npos ? "" : decode (pair.substr (equals + 1));
            // Every field is text; NUL is refused too, as databases cannot store it in text.
            if (! Utf8Text::isValid (name) || ! Utf8Text::isValid (value) || value.find ('\0') != std::string::npos)
                throw Refusal (RefusalKind::badInput, "The request holds text that is not valid UTF-8");
            if (! fields.values.emplace (name, value).second)
                throw Refusal (RefusalKind::badInput, "The request names a field more than once");
        }
        start = end + 1;
    }
    return fields;
}

const std::string& FormFields::required (const std::string& name) const
{
    const auto found = values.find (name);
    if (found == values.end())
        throw Refusal (RefusalKind::badInput, "The request is missing the field " + name);
    return found->second;
}

} // namespace prismara
