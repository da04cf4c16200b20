#pragma once

#include <atomic>

namespace prismara
{

// A value that goes up and down, set from any thread.
class Gauge
{
public:
    void set (double newValue);
    double value() const;

private:
    std::atomic<double> current{ 0.0 };
};

} // namespace prismara
