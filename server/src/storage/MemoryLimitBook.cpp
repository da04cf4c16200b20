#include "storage/MemoryLimitBook.h"

#include <algorithm>
#include <chrono>

namespace prismara
{

std::int64_t LimitClockNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::system_clock::now().time_since_epoch())
        .count();
}

MemoryLimitBook::MemoryLimitBook (std::size_t maxCounts) : maxCounts (std::max<std::size_t> (maxCounts, 1)) {}

std::optional<std::size_t> MemoryLimitBook::take (const std::vector<Quota>& quotas, std::int64_t now)
{
    std::lock_guard<std::mutex> lock (mutex);
    forgetPassed (now);
    for (std::size_t i = 0; i < quotas.size(); ++i)
        if (const auto* count = live (quotas[i].key, now); count != nullptr && count->count >= quotas[i].limit)
            return i;
    for (const auto& quota : quotas)
    {
        if (const auto* count = live (quota.key, now))
            put (quota.key, count->count + 1, count->since, count->forgottenAt);
        else
            put (quota.key, 1, now, now + quota.windowMilliseconds);
    }
    return std::nullopt;
}

bool MemoryLimitBook::countFailure (const std::vector<FailureCount>& keys, const Backoff& backoff, std::int64_t now)
{
    std::lock_guard<std::mutex> lock (mutex);
    forgetPassed (now);
    for (const auto& [key, freeFailures] : keys)
    {
        const auto* count = live (key, now);
        if (count == nullptr || count->count < freeFailures)
            continue;
        // 2^beyondFree times the first delay, without overflowing for long runs of failures.
        const auto beyondFree = count->count - freeFailures;
        auto delay = backoff.longestDelayMilliseconds;
        if (beyondFree < 30)
            delay = std::min (delay, backoff.firstDelayMilliseconds << beyondFree);
        if (now - count->since < delay)
            return false;
    }
    for (const auto& entry : keys)
    {
        const auto* count = live (entry.key, now);
        put (entry.key, (count != nullptr ? count->count : 0) + 1, now, now + backoff.memoryMilliseconds);
    }
    return true;
}

void MemoryLimitBook::takeBackFailure (const std::string& key)
{
    std::lock_guard<std::mutex> lock (mutex);
    // A count of 0 stays until its time, so a key taken back at every log-in keeps one entry.
    if (const auto found = counts.find (key); found != counts.end() && found->second.count > 0)
        --found->second.count;
}

void MemoryLimitBook::forgetFailures (const std::string& key)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (const auto found = counts.find (key); found != counts.end())
        found->second.count = 0;
}

std::size_t MemoryLimitBook::size()
{
    std::lock_guard<std::mutex> lock (mutex);
    return counts.size();
}

const MemoryLimitBook::Count* MemoryLimitBook::live (const std::string& key, std::int64_t now) const
{
    const auto found = counts.find (key);
    return found == counts.end() || found->second.forgottenAt <= now ? nullptr : &found->second;
}

void MemoryLimitBook::put (const std::string& key, std::int64_t count, std::int64_t since, std::int64_t forgottenAt)
{
    auto found = counts.find (key);
    if (found == counts.end())
    {
        if (counts.size() >= maxCounts)
        {
            counts.erase (expiries.top().second);
            expiries.pop();
        }
        found = counts.emplace (key, Count{}).first;
        expiries.emplace (forgottenAt, key);
    }
    found->second.count = count;
    found->second.since = since;
    found->second.forgottenAt = forgottenAt;
}

void MemoryLimitBook::forgetPassed (std::int64_t now)
{
    while (! expiries.empty() && expiries.top().first <= now)
    {
        auto key = expiries.top().second;
        expiries.pop();
        const auto found = counts.find (key);
        if (found == counts.end())
            continue;
        if (found->second.forgottenAt <= now)
        {
            counts.erase (found);
            continue;
        }
        expiries.emplace (found->second.forgottenAt, std::move (key));
    }
}

} // namespace prismara
