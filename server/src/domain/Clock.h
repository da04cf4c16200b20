#pragma once

#include <chrono>
#include <cstdint>

namespace prismara
{

// The wall-clock time stored with accounts, sessions, Tris and attempts.
inline std::int64_t SecondsSinceEpoch()
{
    return std::chrono::duration_cast<std::chrono::seconds> (std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace prismara
