#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace prismara
{

// Allows a number of actions per key (a client address, a player) within a window of
// time, such as new accounts per address. Kept in memory per server process.
class RateLimit
{
public:
    using Clock = std::chrono::steady_clock;

    RateLimit (int perKey, std::chrono::seconds window);

    // Counts one action for the key and returns true, or returns false when the key has
    // used up its window.
    bool reserve (const std::string& key, Clock::time_point now);

private:
    struct Actions
    {
        int count = 0;
        Clock::time_point windowStart;
    };

    const int perKey;
    const std::chrono::seconds window;
    std::mutex mutex;
    std::unordered_map<std::string, Actions> byKey;
};

} // namespace prismara
