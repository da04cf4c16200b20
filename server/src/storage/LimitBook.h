#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prismara
{

// At most limit actions per key within a window that starts with the key's first action.
struct Quota
{
    std::string key;
    int limit;
    std::int64_t windowMilliseconds;
};

// Failures that are free up to a number, after which each further attempt must wait twice as
// long after the previous failure as the one before, from firstDelay up to longestDelay.
// Failures are forgotten once memory has passed since the last one.
struct Backoff
{
    std::int64_t firstDelayMilliseconds;
    std::int64_t longestDelayMilliseconds;
    std::int64_t memoryMilliseconds;
};

struct FailureCount
{
    std::string key;
    int freeFailures;
};

// Where the counts behind the game's limits are kept: in the server process for a storage
// that one process owns, in the database where several processes share it, so that every
// process enforces the same limits. Each operation is atomic against all others on the same
// keys and takes constant or logarithmic time; counts whose window or memory has passed are
// forgotten, so the book holds only what is still in force. Times are milliseconds since the
// epoch, passed in so that tests can set them.
class LimitBook
{
public:
    virtual ~LimitBook() = default;

    // Counts one action against each quota and returns nothing; or, when any quota is used up,
    // counts nothing and returns the index of the first that is.
    virtual std::optional<std::size_t> take (const std::vector<Quota>& quotas, std::int64_t now) = 0;

    // Counts an attempt as a failure against each key and returns true; or, while any key
    // must wait (see Backoff), counts nothing and returns false.
    virtual bool countFailure (const std::vector<FailureCount>& keys, const Backoff& backoff, std::int64_t now) = 0;
    // Takes one failure back from the key.
    virtual void takeBackFailure (const std::string& key) = 0;
    // Forgets the key's failures.
    virtual void forgetFailures (const std::string& key) = 0;
};

// Milliseconds since the epoch on the wall clock, which every process on every machine shares.
std::int64_t LimitClockNow();

} // namespace prismara
