#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace prismara
{

// Counts observations into buckets by upper bound, and keeps their sum, from any thread
// without a lock.
class Histogram
{
public:
    // What a scrape reports: for each upper bound, and then for +Inf, how many observations
    // were at most that (so the counts never fall, and the last is the total).
    struct Snapshot
    {
        std::vector<double> upperBounds;
        std::vector<std::uint64_t> cumulativeCounts;
        double sum = 0.0;
    };

    // The bounds must be finite and rising; throws std::invalid_argument otherwise.
    explicit Histogram (std::vector<double> upperBounds);

    void observe (double value);
    Snapshot snapshot() const;

private:
    const std::vector<double> upperBounds;
    // One per bound, then one for values above them all.
    const std::unique_ptr<std::atomic<std::uint64_t>[]> buckets;
    std::atomic<double> sum{ 0.0 };
};

} // namespace prismara
