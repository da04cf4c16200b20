#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace prismara
{

// The fields of an application/x-www-form-urlencoded request body. Parsing refuses a
// body that names a field twice, holds a broken %-escape or text that is not UTF-8, so
// no rule ever has to guess which of two values was meant or store broken text.
class FormFields
{
public:
    static FormFields parse (const std::string& body);

    // The decoded value of a field the script needs; a refusal names the missing field.
    const std::string& required (const std::string& name) const;
    // The decoded value of a field a script may go without; empty when it is absent.
    std::string optional (const std::string& name) const;
    // True when the form has the field with this value.
    bool has (const std::string& name, const std::string& value) const;
    // A required field holding a whole number from 0 to max in decimal digits only; a
    // refusal says what the number is (its what) and its range.
    std::int64_t wholeNumber (const std::string& name, std::int64_t max, const std::string& what) const;

private:
    std::map<std::string, std::string> values;
};

} // namespace prismara
