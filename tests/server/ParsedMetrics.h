#pragma once

#include "TestServer.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace prismara::test
{

// An exposition as Prometheus's own text parser (Debian's python3-prometheus-client) reads
// it, so a test sees what a real scraper would.
class ParsedMetrics
{
public:
    // Fails the current test when the parser refuses the text.
    static ParsedMetrics parse (const std::string& exposition);

    // A family's type ("counter", ...), empty when there is none of that name. The parser
    // names a counter's family without its "_total".
    std::string type (const std::string& family) const;
    std::string help (const std::string& family) const;
    // A sample's value; empty when there is no sample of that name and labels.
    std::optional<double> value (const std::string& sample, Fields labels = {}) const;
    // The sum of all samples of the name whose labels include these.
    double sum (const std::string& sample, const Fields& labels = {}) const;

private:
    struct Family
    {
        std::string type;
        std::string help;
    };

    struct Sample
    {
        std::string name;
        std::map<std::string, std::string> labels;
        double value;
    };

    std::map<std::string, Family> families;
    std::vector<Sample> samples;
};

} // namespace prismara::test
