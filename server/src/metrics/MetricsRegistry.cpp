/*
 * Keeps metric families of three kinds in one list and renders them for a scrape. Each add method
 * checks the names, builds a family whose factory makes its metrics on first use, stores it and
 * hands back a reference for the caller to update through. exposition() walks the list and lets
 * the type of each entry pick the matching Write overload, which reads the live metrics. The list
 * has no lock of its own; the families lock their maps themselves.
 */
#include "metrics/MetricsRegistry.h"

#include "metrics/ExpositionWriter.h"

#include <stdexcept>

namespace prismara
{

namespace
{

// A digit may stand anywhere but first: p99 passes, 99p does not.
bool IsNameCharacter (char c, bool first, bool colonAllowed)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (colonAllowed && c == ':');
    return letter || (! first && c >= '0' && c <= '9');
}

// Metric names may hold colons, label names may not.
bool IsValidName (const std::string& name, bool colonAllowed)
{
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (! IsNameCharacter (name[i], i == 0, colonAllowed))
            return false;
    return true;
}

// Pairs names and values by position. It relies on both having the same length, which
// MetricFamily::withLabels enforces before it makes a metric.
MetricLabels Labelled (const std::vector<std::string>& names, const std::vector<std::string>& values)
{
    MetricLabels labels;
    for (std::size_t i = 0; i < names.size(); ++i)
        labels.emplace_back (names[i], values[i]);
    return labels;
}

// The header is written even when the family has no metrics yet. forEach holds the family's shared
// lock during the visits, so a new label combination waits for the scrape, while updates to
// existing metrics go on.
void Write (ExpositionWriter& writer, const std::string& name, const std::string& help,
            const MetricFamily<Counter>& family)
{
    writer.family (name, "counter", help);
    family.forEach (
        [&] (const auto& values, const Counter& counter)
        { writer.sample (name, Labelled (family.labels(), values), static_cast<double> (counter.value())); });
}

void Write (ExpositionWriter& writer, const std::string& name, const std::string& help,
            const MetricFamily<Gauge>& family)
{
    writer.family (name, "gauge", help);
    family.forEach ([&] (const auto& values, const Gauge& gauge)
                    { writer.sample (name, Labelled (family.labels(), values), gauge.value()); });
}

void Write (ExpositionWriter& writer, const std::string& name, const std::string& help,
            const MetricFamily<Histogram>& family)
{
    writer.family (name, "histogram", help);
    family.forEach ([&] (const auto& values, const Histogram& histogram)
                    { writer.histogram (name, Labelled (family.labels(), values), histogram.snapshot()); });
}

} // namespace

MetricFamily<Counter>& MetricsRegistry::addCounters (const std::string& name, const std::string& help,
                                                     std::vector<std::string> labelNames)
{
    // Runs before labelNames is moved from and before anything is stored, so a refused name leaves
    // the registry unchanged.
    checkNames (name, labelNames);
    auto family =
        std::make_unique<MetricFamily<Counter>> (std::move (labelNames), [] { return std::make_unique<Counter>(); });
    // The reference is taken before the pointer is moved into the entry. It stays valid when
    // entries grows, since only the pointers move and the family stays where it is on the heap.
    auto& added = *family;
    entries.push_back ({ name, help, std::move (family) });
    return added;
}

MetricFamily<Gauge>& MetricsRegistry::addGauges (const std::string& name, const std::string& help,
                                                 std::vector<std::string> labelNames)
{
    checkNames (name, labelNames);
    auto family =
        std::make_unique<MetricFamily<Gauge>> (std::move (labelNames), [] { return std::make_unique<Gauge>(); });
    auto& added = *family;
    entries.push_back ({ name, help, std::move (family) });
    return added;
}

MetricFamily<Histogram>& MetricsRegistry::addHistograms (const std::string& name, const std::string& help,
                                                         std::vector<std::string> labelNames,
                                                         std::vector<double> upperBounds)
{
    // The label le is refused for histograms alone, because ExpositionWriter::histogram adds it to
    // every bucket line and a second one would clash.
    checkNames (name, labelNames);
    for (const auto& label : labelNames)
        if (label == "le")
            throw std::invalid_argument ("a histogram's buckets use the label le");
    // Checks the bounds now rather than at first use.
    Histogram check (upperBounds);
    // The factory keeps its own copy of the bounds, because it runs later, once for each new
    // combination of label values.
    auto family = std::make_unique<MetricFamily<Histogram>> (std::move (labelNames), [upperBounds]
                                                             { return std::make_unique<Histogram> (upperBounds); });
    auto& added = *family;
    entries.push_back ({ name, help, std::move (family) });
    return added;
}

std::string MetricsRegistry::exposition() const
{
    ExpositionWriter writer;
    // Each alternative holds a different pointer type, so a new kind of metric needs its own Write
    // overload for this to compile.
    for (const auto& entry : entries)
        std::visit ([&] (const auto& family) { Write (writer, entry.name, entry.help, *family); }, entry.family);
    return writer.text();
}

void MetricsRegistry::checkNames (const std::string& name, const std::vector<std::string>& labelNames) const
{
    if (! IsValidName (name, true))
        throw std::invalid_argument ("not a valid metric name: " + name);
    // rfind from position 0 can only match at the start, so __name is refused and a__b passes.
    // Prometheus reserves the leading double underscore for its own labels.
    for (const auto& label : labelNames)
        if (! IsValidName (label, false) || label.rfind ("__", 0) == 0)
            throw std::invalid_argument ("not a valid label name: " + label);
    // The search covers all kinds, so a gauge cannot take a counter's name either.
    for (const auto& entry : entries)
        if (entry.name == name)
            throw std::invalid_argument ("metric name taken twice: " + name);
}

} // namespace prismara
