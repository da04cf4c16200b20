#include "game/LoginThrottle.h"

#include <algorithm>

namespace prismara
{

namespace
{

// Above this many entries, forgotten ones are swept out so the tables cannot grow without bound.
constexpr std::size_t sweepThreshold = 10000;

std::string pairKey (const std::string& name, const std::string& address)
{
    // Neither a name nor an address holds a NUL byte.
    return name + '\0' + address;
}

} // namespace

LoginThrottle::LoginThrottle (Settings settings) : settings (settings) {}

bool LoginThrottle::reserve (const std::string& name, const std::string& address, bool countName, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock (mutex);
    const auto pair = pairKey (name, address);
    if (mustWait (byAddress, address, settings.freeFailuresPerAddress, now) ||
        (countName && mustWait (byNameAndAddress, pair, settings.freeFailuresPerNameAndAddress, now)))
        return false;
    count (byAddress, address, now);
    if (countName)
        count (byNameAndAddress, pair, now);
    return true;
}

void LoginThrottle::succeeded (const std::string& name, const std::string& address, bool countName)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (countName)
        byNameAndAddress.erase (pairKey (name, address));
    const auto found = byAddress.find (address);
    if (found != byAddress.end() && --found->second.count <= 0)
        byAddress.erase (found);
}

bool LoginThrottle::mustWait (Table& table, const std::string& key, int freeFailures, Clock::time_point now)
{
    const auto found = table.find (key);
    if (found == table.end())
        return false;
    auto& failures = found->second;
    if (now - failures.last >= settings.memory)
    {
        table.erase (found);
        return false;
    }
    const int beyondFree = failures.count - freeFailures;
    if (beyondFree < 0)
        return false;
    // 2^beyondFree times the first delay, without overflowing for long runs of failures.
    auto delay = settings.longestDelay;
    if (beyondFree < 30)
        delay = std::min<std::chrono::seconds> (delay, settings.firstDelay * (1L << beyondFree));
    return now - failures.last < delay;
}

void LoginThrottle::count (Table& table, const std::string& key, Clock::time_point now)
{
    if (table.size() > sweepThreshold)
        forgetOld (table, now);
    auto& failures = table[key];
    ++failures.count;
    failures.last = now;
}

void LoginThrottle::forgetOld (Table& table, Clock::time_point now)
{
    for (auto it = table.begin(); it != table.end();)
        it = now - it->second.last >= settings.memory ? table.erase (it) : std::next (it);
}

} // namespace prismara
