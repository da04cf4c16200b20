/*
 * Builds the scrape text by appending to one string, out. A sample line is put together from name,
 * labels and number(), and histogram() breaks a snapshot into a run of sample() calls. Nothing
 * here checks the order of calls, so the caller must write a family's header before its samples.
 */
#include "metrics/ExpositionWriter.h"

#include <charconv>
#include <cmath>

namespace prismara
{

namespace
{

// Backslashes are doubled too, so that a reader can tell an added escape from one in the text.
// Quotes need escaping only in label values, which stand between quotes.
void AppendEscaped (std::string& out, const std::string& text, bool escapeQuotes)
{
    for (const char c : text)
    {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"' && escapeQuotes)
            out += "\\\"";
        else
            out += c;
    }
}

void AppendLabels (std::string& out, const MetricLabels& labels)
{
    if (labels.empty())
        return;
    out += '{';
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        if (i > 0)
            out += ',';
        out += labels[i].first;
        out += "=\"";
        AppendEscaped (out, labels[i].second, true);
        out += '"';
    }
    out += '}';
}

} // namespace

void ExpositionWriter::family (const std::string& name, const std::string& type, const std::string& help)
{
    out += "# HELP " + name + " ";
    AppendEscaped (out, help, false);
    out += "\n# TYPE " + name + " " + type + "\n";
}

void ExpositionWriter::sample (const std::string& name, const MetricLabels& labels, double value)
{
    out += name;
    AppendLabels (out, labels);
    out += ' ';
    out += number (value);
    out += '\n';
}

void ExpositionWriter::histogram (const std::string& name, const MetricLabels& labels,
                                  const Histogram::Snapshot& snapshot)
{
    auto bucketLabels = labels;
    bucketLabels.emplace_back ("le", "");
    for (std::size_t i = 0; i < snapshot.cumulativeCounts.size(); ++i)
    {
        // With bounds 1 and 2 there are three counts: i = 2 is the +Inf bucket, and this test
        // keeps upperBounds[2] from being read.
        const bool last = i == snapshot.upperBounds.size();
        bucketLabels.back().second = last ? "+Inf" : number (snapshot.upperBounds[i]);
        sample (name + "_bucket", bucketLabels, static_cast<double> (snapshot.cumulativeCounts[i]));
    }
    sample (name + "_sum", labels, snapshot.sum);
    // back() needs at least one count; Histogram::snapshot() gives one even without bounds.
    sample (name + "_count", labels, static_cast<double> (snapshot.cumulativeCounts.back()));
}

std::string ExpositionWriter::number (double value)
{
    // to_chars would spell these values nan and inf, so they are handled first.
    if (std::isnan (value))
        return "NaN";
    if (std::isinf (value))
        return value > 0 ? "+Inf" : "-Inf";
    char text[32];
    // The shortest digits in %g's style, as Prometheus's own clients write them: le="0.0005"
    // rather than le="5e-04".
    const auto written = std::to_chars (text, text + sizeof text, value, std::chars_format::general);
    // to_chars writes no terminating null; written.ptr marks the end.
    return std::string (text, written.ptr);
}

} // namespace prismara
