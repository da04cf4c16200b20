/*
 * Each observation raises exactly one bucket and then the sum, both atomically but not as one
 * step. The buckets hold separate counts; snapshot() adds them up into cumulative ones.
 */
#include "metrics/Histogram.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace prismara
{

namespace
{

std::vector<double> Checked (std::vector<double> bounds)
{
    for (std::size_t i = 0; i < bounds.size(); ++i)
        if (! std::isfinite (bounds[i]) || (i > 0 && bounds[i] <= bounds[i - 1]))
            throw std::invalid_argument ("histogram bounds must be finite and rising");
    return bounds;
}

} // namespace

// upperBounds is declared before buckets, so it is already set when its size is used here.
Histogram::Histogram (std::vector<double> bounds)
    : upperBounds (Checked (std::move (bounds))),
      buckets (std::make_unique<std::atomic<std::uint64_t>[]> (upperBounds.size() + 1))
{
}

void Histogram::observe (double value)
{
    // A bucket holds the values up to and including its bound.
    const auto bucket = static_cast<std::size_t> (std::lower_bound (upperBounds.begin(), upperBounds.end(), value) -
                                                  upperBounds.begin());
    // With bounds 1, 2 and 4, a value of 2 goes to bucket 1, 3 to bucket 2, and 5 to bucket 3, the
    // extra one.
    buckets[bucket].fetch_add (1, std::memory_order_relaxed);
    double old = sum.load (std::memory_order_relaxed);
    // A failed exchange reloads old, so the retry adds to the newest sum and no other thread's
    // addition is lost.
    while (! sum.compare_exchange_weak (old, old + value, std::memory_order_relaxed))
    {
    }
}

Histogram::Snapshot Histogram::snapshot() const
{
    Snapshot taken;
    taken.upperBounds = upperBounds;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i <= upperBounds.size(); ++i)
    {
        total += buckets[i].load (std::memory_order_relaxed);
        taken.cumulativeCounts.push_back (total);
    }
    taken.sum = sum.load (std::memory_order_relaxed);
    return taken;
}

} // namespace prismara
