#pragma once

#include <atomic>
#include <cstdint>

namespace prismara
{

// A count that only goes up, safe to add to from any thread.
class Counter
{
public:
    void increment (std::uint64_t by = 1);
    std::uint64_t value() const;

private:
    std::atomic<std::uint64_t> count{ 0 };
};

} // namespace prismara
