/*
 * Stores and loads one double atomically, without ordering any other memory.
 */
#include "metrics/Gauge.h"

namespace prismara
{

void Gauge::set (double newValue)
{
    current.store (newValue, std::memory_order_relaxed);
}

double Gauge::value() const
{
    return current.load (std::memory_order_relaxed);
}

} // namespace prismara
