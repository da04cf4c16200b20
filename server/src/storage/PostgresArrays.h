#pragma once

#include "storage/LimitBook.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace prismara
{

// The text of a PostgreSQL array of the values, each quoted, for a parameter cast to an array.
template <typename Value> std::string ArrayLiteral (const std::vector<Value>& values)
{
    std::string text = "{";
    for (const auto& value : values)
    {
        std::string element;
        if constexpr (std::is_same_v<Value, std::string>)
            element = value;
        else
            element = std::to_string (value);
        text += text.size() == 1 ? "\"" : ",\"";
        for (const char c : element)
        {
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "}";
}

// The quotas of many requests as the six array parameters of the schema's limit_take_each
// (schema/postgres/009_limit_batches.sql).
class QuotaArrays
{
public:
    // The request's number must be above the last one added.
    void add (int request, const std::vector<Quota>& quotas, std::int64_t now)
    {
        for (std::size_t position = 0; position < quotas.size(); ++position)
        {
            requests.push_back (request);
            positions.push_back (static_cast<int> (position + 1));
            keys.push_back (quotas[position].key);
            limits.push_back (quotas[position].limit);
            windows.push_back (quotas[position].windowMilliseconds);
            nows.push_back (now);
        }
    }

    // The six parameters' placeholders, from $first on, each cast to its array's type.
    static std::string placeholders (int first)
    {
        constexpr const char* types[] = { "integer", "integer", "text", "integer", "bigint", "bigint" };
        std::string text;
        for (const auto* type : types)
            text += (text.empty() ? "$" : ", $") + std::to_string (first++) + "::" + type + "[]";
        return text;
    }

    std::vector<std::string> parameters() const
    {
        return { ArrayLiteral (requests), ArrayLiteral (positions), ArrayLiteral (keys),
                 ArrayLiteral (limits),   ArrayLiteral (windows),   ArrayLiteral (nows) };
    }

private:
    std::vector<int> requests;
    std::vector<int> positions;
    std::vector<std::string> keys;
    std::vector<int> limits;
    std::vector<std::int64_t> windows;
    std::vector<std::int64_t> nows;
};

} // namespace prismara
