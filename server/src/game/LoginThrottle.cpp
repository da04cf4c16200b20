#include "game/LoginThrottle.h"

namespace prismara
{

namespace
{
// Above this many entries, expired ones are swept out so the tables cannot grow without bound.
constexpr std::size_t sweepThreshold = 10000;
} // namespace

LoginThrottle::LoginThrottle (int maxFailuresPerName, int maxFailuresPerAddress, std::chrono::seconds window)
    : maxPerName (maxFailuresPerName), maxPerAddress (maxFailuresPerAddress), window (window)
{
}

bool LoginThrottle::allows (const std::string& name, const std::string& address, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock (mutex);
    return ! overLimit (byName, name, maxPerName, now) && ! overLimit (byAddress, address, maxPerAddress, now);
}

void LoginThrottle::recordFailure (const std::string& name, const std::string& address, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock (mutex);
    count (byName, name, now);
    count (byAddress, address, now);
}

void LoginThrottle::recordSuccess (const std::string& name)
{
    std::lock_guard<std::mutex> lock (mutex);
    byName.erase (name);
}

bool LoginThrottle::overLimit (const Table& table, const std::string& key, int limit, Clock::time_point now) const
{
    const auto found = table.find (key);
    return found != table.end() && now - found->second.windowStart < window && found->second.count >= limit;
}

void LoginThrottle::count (Table& table, const std::string& key, Clock::time_point now)
{
    if (table.size() > sweepThreshold)
    {
        for (auto it = table.begin(); it != table.end();)
            it = now - it->second.windowStart >= window ? table.erase (it) : std::next (it);
    }
    auto& failures = table[key];
    if (failures.count == 0 || now - failures.windowStart >= window)
        failures = { 0, now };
    ++failures.count;
}

} // namespace prismara
