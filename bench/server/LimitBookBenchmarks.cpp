// One answer's take from the process's limit book, when the book is empty and when it holds a
// million counts still in force: the cost must not grow with the counts held.
#include "storage/MemoryLimitBook.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{

constexpr std::int64_t hour = 3600 * 1000;

void TakeWithCountsHeld (benchmark::State& state)
{
    prismara::MemoryLimitBook book (2000000);
    const std::int64_t start = 1000000000;
    const auto held = state.range (0);
    for (std::int64_t i = 0; i < held; ++i)
        book.take ({ { "answers-player\n7\nheld" + std::to_string (i), 20, hour } }, start + i / 1000);
    std::int64_t i = 0;
    for (auto _ : state)
    {
        // A new key for each take, with the clock moving on, so expiries are due as in service.
        const auto key = std::to_string (i++);
        benchmark::DoNotOptimize (book.take (
            { { "answers-player\n8\n" + key, 20, hour }, { "answers-network\n8\n10.0.0.0/24" + key, 100, hour } },
            start + held / 1000 + i / 100));
    }
    state.counters["held"] = static_cast<double> (book.size());
}

BENCHMARK (TakeWithCountsHeld)->Arg (0)->Arg (1000000)->Unit (benchmark::kNanosecond);

} // namespace
