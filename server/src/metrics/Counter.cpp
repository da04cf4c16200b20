#include "metrics/Counter.h"

namespace prismara
{

void Counter::increment (std::uint64_t by)
{
    // Only the total matters, not its order with other memory.
    count.fetch_add (by, std::memory_order_relaxed);
}

std::uint64_t Counter::value() const
{
    return count.load (std::memory_order_relaxed);
}

} // namespace prismara
