#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace prismara
{

// The metrics of one name, one for each combination of label values, each made on first
// use. Label values must come from a bounded set (route names, causes), never from what
// a client sends, or the family grows without end.
template <typename Metric> class MetricFamily
{
public:
    using Factory = std::function<std::unique_ptr<Metric>()>;

    MetricFamily (std::vector<std::string> labelNames, Factory make)
        : labelNames (std::move (labelNames)), make (std::move (make))
    {
    }

    const std::vector<std::string>& labels() const { return labelNames; }

    // The metric for these label values, in the order of the label names; throws
    // std::invalid_argument for a wrong count of values.
    Metric& withLabels (const std::vector<std::string>& values)
    {
        if (values.size() != labelNames.size())
            throw std::invalid_argument ("a metric needs one value for each of its labels");
        {
            std::shared_lock<std::shared_mutex> lock (mutex);
            const auto found = metrics.find (values);
            if (found != metrics.end())
                return *found->second;
        }
        std::unique_lock<std::shared_mutex> lock (mutex);
        auto& slot = metrics[values];
        if (! slot)
            slot = make();
        return *slot;
    }

    // Calls visit (labelValues, metric) for every metric made so far, ordered by label values.
    void forEach (const std::function<void (const std::vector<std::string>&, const Metric&)>& visit) const
    {
        std::shared_lock<std::shared_mutex> lock (mutex);
        for (const auto& [values, metric] : metrics)
            visit (values, *metric);
    }

private:
    const std::vector<std::string> labelNames;
    const Factory make;
    mutable std::shared_mutex mutex;
    std::map<std::vector<std::string>, std::unique_ptr<Metric>> metrics;
};

} // namespace prismara
