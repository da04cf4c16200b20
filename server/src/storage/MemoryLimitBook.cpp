/*
 * Keeps the counts in a hash table with two ordered indexes beside it, one by due time and one of
 * the counts that may be evicted. Both indexes point at the table's keys, so put and erase change
 * all three together. take and countFailure follow one order under the mutex: drop what is due,
 * check every key, make room, and only then write. The private helpers take no lock themselves and
 * rely on the caller holding it.
 */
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

// A maximum of 0 is raised to 1, so the table can hold at least one count.
MemoryLimitBook::MemoryLimitBook (std::size_t maxCounts) : maxCounts (std::max<std::size_t> (maxCounts, 1)) {}

std::optional<std::size_t> MemoryLimitBook::take (const std::vector<Quota>& quotas, std::int64_t now)
{
    std::lock_guard<std::mutex> lock (mutex);
    forgetPassed (now);
    std::vector<const std::string*> keys;
    std::optional<std::size_t> firstNew;
    std::size_t newKeys = 0;
    // This pass only checks, so a quota found used up returns its index before any action is
    // counted. It also gathers the keys that must not be evicted and how many new entries they
    // need.
    for (std::size_t i = 0; i < quotas.size(); ++i)
    {
        const auto* count = live (quotas[i].key, now);
        if (count != nullptr && count->count >= quotas[i].limit)
            return i;
        keys.push_back (&quotas[i].key);
        if (count == nullptr && newKeys++ == 0)
            firstNew = i;
    }
    // With no room for its counts the action is refused as though its first new one were used up.
    if (! makeRoom (newKeys, keys))
        return firstNew;
    for (const auto& quota : quotas)
    {
        // A running window keeps its start and due time, so further actions do not extend it. With
        // a window of 60000, a first action at 1000 is forgotten at 61000 however many follow.
        if (const auto* count = live (quota.key, now))
            put (quota.key, { count->count + 1, count->since, count->forgottenAt, quota.limit });
        else
            put (quota.key, { 1, now, now + quota.windowMilliseconds, quota.limit });
    }
    return std::nullopt;
}

bool MemoryLimitBook::countFailure (const std::vector<FailureCount>& keys, const Backoff& backoff, std::int64_t now)
{
    std::lock_guard<std::mutex> lock (mutex);
    forgetPassed (now);
    std::vector<const std::string*> kept;
    std::size_t newKeys = 0;
    for (const auto& [key, freeFailures] : keys)
    {
        kept.push_back (&key);
        const auto* count = live (key, now);
        newKeys += count == nullptr ? 1 : 0;
        // Free failures need no wait: with 3 of them, counts 0 to 2 pass here and the delay
        // applies from count 3.
        if (count == nullptr || count->count < freeFailures)
            continue;
        // 2^beyondFree times the first delay, without overflowing for long runs of failures.
        const auto beyondFree = count->count - freeFailures;
        auto delay = backoff.longestDelayMilliseconds;
        // With a first delay of 1000 and 3 free failures, a count of 3 waits 1000 ms, 4 waits 2000
        // and 5 waits 4000, up to the longest delay. From 30 doublings on the shift is skipped and
        // the longest delay is used.
        if (beyondFree < 30)
            delay = std::min (delay, backoff.firstDelayMilliseconds << beyondFree);
        if (now - count->since < delay)
            return false;
    }
    if (! makeRoom (newKeys, kept))
        return false;
    for (const auto& entry : keys)
    {
        const auto* count = live (entry.key, now);
        // Unlike a quota's window, the due time moves with each failure, so the memory runs from
        // the latest one.
        put (entry.key,
             { (count != nullptr ? count->count : 0) + 1, now, now + backoff.memoryMilliseconds, entry.freeFailures });
    }
    return true;
}

void MemoryLimitBook::takeBackFailure (const std::string& key)
{
    std::lock_guard<std::mutex> lock (mutex);
    // A count of 0 stays until its time, so a key taken back at every log-in keeps one entry.
    if (const auto found = counts.find (key); found != counts.end() && found->second.count > 0)
    {
        // Works on a copy, because put still needs the stored values to find the old index
        // entries.
        auto value = found->second;
        --value.count;
        put (key, value);
    }
}

void MemoryLimitBook::forgetFailures (const std::string& key)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (const auto found = counts.find (key); found != counts.end())
    {
        auto value = found->second;
        // The entry stays until its due time, but a count of 0 is among the first to make room if
        // it is below its refusal mark.
        value.count = 0;
        put (key, value);
    }
}

std::size_t MemoryLimitBook::size()
{
    std::lock_guard<std::mutex> lock (mutex);
    return counts.size();
}

const MemoryLimitBook::Count* MemoryLimitBook::live (const std::string& key, std::int64_t now) const
{
    const auto found = counts.find (key);
    // A count is over at its due time exactly, the same boundary forgetPassed uses.
    return found == counts.end() || found->second.forgottenAt <= now ? nullptr : &found->second;
}

bool MemoryLimitBook::makeRoom (std::size_t newKeys, const std::vector<const std::string*>& keeping)
{
    auto candidate = spare.begin();
    while (counts.size() + newKeys > maxCounts)
    {
        // Passes over the keys of the current request; evicting one would lose a count that was
        // just checked and is about to be raised.
        while (candidate != spare.end() &&
               std::any_of (keeping.begin(), keeping.end(),
                            [&] (const std::string* key) { return *key == *std::get<2> (*candidate); }))
            ++candidate;
        if (candidate == spare.end())
            return false;
        // The iterator moves on before erase removes the entry it pointed to, which would
        // otherwise leave it invalid.
        const auto found = counts.find (*std::get<2> (*candidate++));
        erase (found);
    }
    return true;
}

void MemoryLimitBook::put (const std::string& key, const Count& value)
{
    auto found = counts.find (key);
    if (found == counts.end())
        found = counts.emplace (key, value).first;
    else
    {
        const auto& old = found->second;
        // The index entries are found by their old values, so they must go before the count is
        // overwritten. Erasing from spare does nothing if the count was refusing.
        dueTimes.erase ({ old.forgottenAt, &found->first });
        spare.erase (Spare{ old.count, old.forgottenAt, &found->first });
        found->second = value;
    }
    dueTimes.insert ({ value.forgottenAt, &found->first });
    // Only counts below their refusal mark may be evicted: with a limit of 3, counts 1 and 2 are
    // listed and 3 is not.
    if (value.count < value.refusesFrom)
        spare.insert (Spare{ value.count, value.forgottenAt, &found->first });
}

void MemoryLimitBook::erase (Counts::iterator found)
{
    // The indexes are cleared first, since both the old values and the key they point to die with
    // the table entry.
    const auto& old = found->second;
    dueTimes.erase ({ old.forgottenAt, &found->first });
    spare.erase (Spare{ old.count, old.forgottenAt, &found->first });
    counts.erase (found);
}

void MemoryLimitBook::forgetPassed (std::int64_t now)
{
    while (! dueTimes.empty() && dueTimes.begin()->first <= now)
        erase (counts.find (*dueTimes.begin()->second));
}

} // namespace prismara
