#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace prismara::LimitKeys
{

// The key of a count in the limit book: its kind, then its parts, one a line. Only the last
// part may be a player's name; the others (addresses, prefixes, ids) hold no line break, so
// no two counts share a key.
inline std::string Of (const char* kind, std::initializer_list<std::string> parts)
{
    std::string key = kind;
    for (const auto& part : parts)
        key += '\n' + part;
    return key;
}

template <typename TimePoint> std::int64_t Milliseconds (TimePoint time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (time.time_since_epoch()).count();
}

} // namespace prismara::LimitKeys
