#pragma once

#include "storage/LimitBook.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

namespace prismara
{

// The limit book of one server process, bounded to maxCounts counts whatever a flood sends.
// Each count is kept in order of the time it may be forgotten, so each operation forgets
// what has passed in logarithmic time, with no sweep over the table. A count that refuses
// (one at its limit, or past its free failures) is never forgotten before its time: when
// the table is full, the count that has counted least of those that refuse nothing makes
// room, and when every count refuses, a request that needs a new count is refused until
// counts come due.
class MemoryLimitBook : public LimitBook
{
public:
    explicit MemoryLimitBook (std::size_t maxCounts = 1000000);

    std::optional<std::size_t> take (const std::vector<Quota>& quotas, std::int64_t now) override;
    bool countFailure (const std::vector<FailureCount>& keys, const Backoff& backoff, std::int64_t now) override;
    void takeBackFailure (const std::string& key) override;
    void forgetFailures (const std::string& key) override;

    // Counts held, for tests and benchmarks.
    std::size_t size();

private:
    struct Count
    {
        std::int64_t count = 0;
        // The window's start, or the last failure.
        std::int64_t since = 0;
        std::int64_t forgottenAt = 0;
        // From this count on it refuses: the quota's limit, or the free failures.
        std::int64_t refusesFrom = 0;
    };
    using Counts = std::unordered_map<std::string, Count>;
    // Keys point into the table, whose keys never move.
    using DueTime = std::pair<std::int64_t, const std::string*>;
    using Spare = std::tuple<std::int64_t, std::int64_t, const std::string*>;

    // The key's count while it is still in force.
    const Count* live (const std::string& key, std::int64_t now) const;
    // Whether newKeys more counts fit, once counts that refuse nothing (none of keeping)
    // have made room.
    bool makeRoom (std::size_t newKeys, const std::vector<const std::string*>& keeping);
    void put (const std::string& key, const Count& value);
    void erase (Counts::iterator found);
    void forgetPassed (std::int64_t now);

    const std::size_t maxCounts;
    std::mutex mutex;
    Counts counts;
    // Every count, by the time it may be forgotten.
    std::set<DueTime> dueTimes;
    // The counts that refuse nothing, least counted and soonest due first: the ones that
    // make room when the table is full.
    std::set<Spare> spare;
};

} // namespace prismara
