#pragma once

#include "metrics/Histogram.h"

#include <string>
#include <utility>
#include <vector>

namespace prismara
{

// Label names and values of one sample, in the order they are written.
using MetricLabels = std::vector<std::pair<std::string, std::string>>;

// Writes metrics in Prometheus's text exposition format, version 0.0.4: per family a HELP
// and a TYPE line, then its samples, one a line. Names are written as given (the registry
// checks them); help texts and label values are escaped.
class ExpositionWriter
{
public:
    static constexpr const char* contentType = "text/plain; version=0.0.4; charset=utf-8";

    // Starts a family; its samples follow before the next one starts.
    void family (const std::string& name, const std::string& type, const std::string& help);
    void sample (const std::string& name, const MetricLabels& labels, double value);
    // One histogram of the family: a _bucket line per bound and one for le="+Inf", all
    // cumulative, then _sum and _count.
    void histogram (const std::string& name, const MetricLabels& labels, const Histogram::Snapshot& snapshot);

    const std::string& text() const { return out; }

    // The shortest text that reads back as the same double, in %g's style; +Inf, -Inf and
    // NaN as the format spells them.
    static std::string number (double value);

private:
    std::string out;
};

} // namespace prismara
