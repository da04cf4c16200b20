#pragma once

#include "metrics/Counter.h"
#include "metrics/Gauge.h"
#include "metrics/Histogram.h"
#include "metrics/MetricFamily.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace prismara
{

// The metric families a process keeps, and their exposition for a scrape. Families are
// added before the metrics are used from other threads; the metrics themselves are safe
// to update from any thread while a scrape runs.
class MetricsRegistry
{
public:
    // Each throws std::invalid_argument for a name or label name the format does not allow,
    // or a name already taken.
    MetricFamily<Counter>& addCounters (const std::string& name, const std::string& help,
                                        std::vector<std::string> labelNames = {});
    MetricFamily<Gauge>& addGauges (const std::string& name, const std::string& help,
                                    std::vector<std::string> labelNames = {});
    MetricFamily<Histogram>& addHistograms (const std::string& name, const std::string& help,
                                            std::vector<std::string> labelNames, std::vector<double> upperBounds);

    // Every family in the order added, in the text exposition format.
    std::string exposition() const;

private:
    using Family = std::variant<std::unique_ptr<MetricFamily<Counter>>, std::unique_ptr<MetricFamily<Gauge>>,
                                std::unique_ptr<MetricFamily<Histogram>>>;

    struct Entry
    {
        std::string name;
        std::string help;
        Family family;
    };

    void checkNames (const std::string& name, const std::vector<std::string>& labelNames) const;

    std::vector<Entry> entries;
};

} // namespace prismara
