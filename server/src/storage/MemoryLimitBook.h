#pragma once

#include "storage/LimitBook.h"

#include <functional>
#include <mutex>
#include <queue>
#include <unordered_map>

namespace prismara
{

// The limit book of one server process. Each count is due in a heap at the time it may be
// forgotten, once: when its turn comes, a count still in force is due again at its new time,
// so the heap never holds more entries than the table, and each operation forgets what has
// passed in logarithmic time, with no sweep over the table. Past maxCounts the count due
// soonest goes first, so memory stays bounded whatever a flood sends.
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
    };
    using Expiry = std::pair<std::int64_t, std::string>;

    // The key's count while it is still in force.
    const Count* live (const std::string& key, std::int64_t now) const;
    void put (const std::string& key, std::int64_t count, std::int64_t since, std::int64_t forgottenAt);
    void forgetPassed (std::int64_t now);

    const std::size_t maxCounts;
    std::mutex mutex;
    std::unordered_map<std::string, Count> counts;
    std::priority_queue<Expiry, std::vector<Expiry>, std::greater<Expiry>> expiries;
};

} // namespace prismara
