// The registry's families: their names, their order, and counts kept from many threads.
#include "metrics/MetricsRegistry.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace prismara::test
{
namespace
{

// Covers names refused when a family is added, and label values refused when a metric is asked
// for.
TEST (MetricsRegistry, RefusesNamesTheFormatDoesNotAllow)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> labels;
    };
    // A colon is allowed in a metric's name but not in a label's, and a label may begin with one
    // underscore but not with two.
    const Case refused[] = {
        { "", {} },
        { "9lives", {} },
        { "has-dash", {} },
        { "has space", {} },
        { "ok_name", { "bad-label" } },
        { "ok_name", { "colon:label" } },
        { "ok_name", { "__reserved" } },
        { "ok_name", { "" } },
    };
    for (const auto& c : refused)
    {
        // A new registry for each case keeps the repeated ok_name from being refused as already
        // taken, which would hide whether the label was the reason.
        MetricsRegistry registry;
        EXPECT_THROW (registry.addCounters (c.name, "Help.", c.labels), std::invalid_argument) << c.name;
    }
    MetricsRegistry registry;
    auto& allowed = registry.addCounters ("job:done_total", "Help.", { "_route", "status2" });
    // The family has two labels, so a single value does not name a metric in it.
    EXPECT_THROW (allowed.withLabels ({ "only one" }), std::invalid_argument);
    // A name belongs to one family whatever its kind, so a gauge cannot reuse a counter's.
    EXPECT_THROW (registry.addGauges ("job:done_total", "Taken."), std::invalid_argument);
    // The histogram writes its bucket bounds under the label le, so a family may not bring its
    // own.
    EXPECT_THROW (registry.addHistograms ("waits", "Help.", { "le" }, { 1 }), std::invalid_argument);
    // Bounds must rise, since the bucket counts are cumulative from the lowest bound up.
    EXPECT_THROW (registry.addHistograms ("waits", "Help.", {}, { 2, 1 }), std::invalid_argument);
}

TEST (MetricsRegistry, WritesFamiliesInTheOrderAddedWithTheirMetricsByLabelValues)
{
    MetricsRegistry registry;
    auto& requests = registry.addCounters ("requests_total", "Requests.", { "route" });
    auto& level = registry.addGauges ("level", "Level.").withLabels ({});
    auto& sizes = registry.addHistograms ("sizes", "Sizes.", {}, { 1, 4 }).withLabels ({});
    // Route b is counted before a, so the text shows that metrics are sorted by label value, while
    // the families keep the order in which they were added.
    requests.withLabels ({ "b" }).increment (2);
    requests.withLabels ({ "a" }).increment();
    level.set (-1.5);
    // The value 3 lies above the bound 1 and below 4, so the buckets read 0, 1 and 1.
    sizes.observe (3);
    EXPECT_EQ (registry.exposition(), "# HELP requests_total Requests.\n"
                                      "# TYPE requests_total counter\n"
                                      "requests_total{route=\"a\"} 1\n"
                                      "requests_total{route=\"b\"} 2\n"
                                      "# HELP level Level.\n"
                                      "# TYPE level gauge\n"
                                      "level -1.5\n"
                                      "# HELP sizes Sizes.\n"
                                      "# TYPE sizes histogram\n"
                                      "sizes_bucket{le=\"1\"} 0\n"
                                      "sizes_bucket{le=\"4\"} 1\n"
                                      "sizes_bucket{le=\"+Inf\"} 1\n"
                                      "sizes_sum 3\n"
                                      "sizes_count 1\n");
}

// Both the creation of metrics and the counting in them happen on four threads at once, and a lost
// update would show as a total that is too low.
TEST (MetricsRegistry, CountsFromManyThreadsAddUp)
{
    MetricsRegistry registry;
    auto& requests = registry.addCounters ("requests_total", "Requests.", { "route" });
    auto& durations = registry.addHistograms ("seconds", "Seconds.", { "route" }, { 0.5 });
    constexpr int threads = 4;
    constexpr int perThread = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back (
            [&, t]
            {
                for (int i = 0; i < perThread; ++i)
                {
                    // New label values appear while other threads count.
                    const std::string route = "route" + std::to_string ((i + t) % 8);
                    requests.withLabels ({ route }).increment();
                    // Even turns fall under the bound 0.5 and odd ones above it, which gives 40000
                    // of each over the four threads.
                    durations.withLabels ({ route }).observe (i % 2 == 0 ? 0.25 : 1.0);
                }
            });
    for (auto& worker : workers)
        worker.join();

    // The totals are read only after the threads are joined, so no count is still on its way.
    std::uint64_t counted = 0;
    requests.forEach ([&] (const auto&, const Counter& counter) { counted += counter.value(); });
    EXPECT_EQ (counted, std::uint64_t{ threads * perThread });
    std::uint64_t observed = 0;
    std::uint64_t small = 0;
    double sum = 0;
    durations.forEach (
        [&] (const auto&, const Histogram& histogram)
        {
            const auto snapshot = histogram.snapshot();
            // Counts are cumulative: the first holds what is at most 0.5, the last holds what was
            // observed in total.
            small += snapshot.cumulativeCounts.front();
            observed += snapshot.cumulativeCounts.back();
            sum += snapshot.sum;
        });
    EXPECT_EQ (observed, std::uint64_t{ threads * perThread });
    EXPECT_EQ (small, std::uint64_t{ threads * perThread / 2 });
    // 40000 times 0.25 plus 40000 times 1.0 is 50000. Quarters and their sums are exact in a
    // double, so the order in which the threads add does not matter and an exact comparison works.
    EXPECT_EQ (sum, threads * perThread / 2 * 1.25);
}

} // namespace
} // namespace prismara::test
