/*
 * Counts actions per key in windows that open with a key's first action, all under one mutex.
 */
#include "game/RateLimit.h"

namespace prismara
{

namespace
{
// Above this many keys, those whose window has passed are swept out.
constexpr std::size_t sweepThreshold = 10000;
} // namespace

RateLimit::RateLimit (int perKey, std::chrono::seconds window) : perKey (perKey), window (window) {}

bool RateLimit::reserve (const std::string& key, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock (mutex);
    // The sweep comes before the reference below is taken, as it could erase that entry.
    if (byKey.size() > sweepThreshold)
    {
        for (auto it = byKey.begin(); it != byKey.end();)
            it = now - it->second.windowStart >= window ? byKey.erase (it) : std::next (it);
    }
    auto& actions = byKey[key];
    if (actions.count == 0 || now - actions.windowStart >= window)
        actions = { 0, now };
    // A refused action is not counted and does not lengthen the window.
    if (actions.count >= perKey)
        return false;
    ++actions.count;
    return true;
}

} // namespace prismara
