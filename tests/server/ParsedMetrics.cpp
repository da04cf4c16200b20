/*
 * Hands an exposition to an external Python script and turns the tab-separated lines it prints
 * into families and samples, which the lookups then search. Help texts and labels arrive
 * percent-encoded and are decoded only after the line is split, so separators inside them do no
 * harm. A refusal by the script adds a test failure and yields an empty result rather than an
 * exception, so the lookups afterwards find nothing.
 */
#include "ParsedMetrics.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace prismara::test
{

namespace
{

std::string PercentDecoded (const std::string& text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Needs two characters after the sign: "%41" becomes "A", while the "%" of a cut "a%4" is
        // kept as it stands. Two characters that do not start a hex number make stoi throw.
        if (text[i] == '%' && i + 2 < text.size())
        {
            decoded += static_cast<char> (std::stoi (text.substr (i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            decoded += text[i];
    }
    return decoded;
}

std::vector<std::string> FieldsOf (const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream (line);
    while (std::getline (stream, field, separator))
        fields.push_back (field);
    // getline reports no empty field after a final separator. Without this, a family with an empty
    // help text, whose line ends in a tab, would have three fields instead of four and be
    // rejected.
    if (! line.empty() && line.back() == separator)
        fields.emplace_back();
    return fields;
}

std::map<std::string, std::string> LabelsOf (const std::string& encoded)
{
    std::map<std::string, std::string> labels;
    if (encoded.empty())
        return labels;
    // Splitting comes before decoding: in "a=1%262" the encoded ampersand belongs to the value,
    // which becomes "1&2".
    for (const auto& pair : FieldsOf (encoded, '&'))
    {
        const auto equals = pair.find ('=');
        labels[PercentDecoded (pair.substr (0, equals))] = PercentDecoded (pair.substr (equals + 1));
    }
    return labels;
}

// What the parser script printed, or empty with a test failure when it refused the text.
std::string ParserOutput (const std::string& exposition)
{
    std::filesystem::create_directories (TestRoot());
    const auto path = (TestRoot() / "exposition.txt").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the script reads it. Each call overwrites the same file.
    std::ofstream (path, std::ios::binary) << exposition;
    const std::string command =
        std::string (PRISMARA_PYTHON) + " '" + PRISMARA_METRICS_PARSER + "' '" + path + "' 2>&1";
    std::FILE* pipe = popen (command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string output;
    char chunk[4096];
    for (std::size_t got; (got = std::fread (chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append (chunk, got);
    // The output is read to its end first, as a script blocked on a full pipe would never exit.
    // The script's error text is in there too, through 2>&1, and goes into the failure message.
    const int status = pclose (pipe);
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
    {
        ADD_FAILURE() << "Prometheus's parser refused the exposition: " << output << "\n" << exposition;
        return {};
    }
    return output;
}

} // namespace

ParsedMetrics ParsedMetrics::parse (const std::string& exposition)
{
    ParsedMetrics parsed;
    std::istringstream lines (ParserOutput (exposition));
    for (std::string line; std::getline (lines, line);)
    {
        const auto fields = FieldsOf (line, '\t');
        if (fields.size() == 4 && fields[0] == "family")
            parsed.families[fields[1]] = { fields[2], PercentDecoded (fields[3]) };
        else if (fields.size() == 5 && fields[0] == "sample")
            parsed.samples.push_back ({ fields[2], LabelsOf (fields[3]), std::stod (fields[4]) });
        else
            ADD_FAILURE() << "unexpected line from the parser script: " << line;
    }
    return parsed;
}

std::string ParsedMetrics::type (const std::string& family) const
{
    const auto found = families.find (family);
    return found == families.end() ? std::string() : found->second.type;
}

std::string ParsedMetrics::help (const std::string& family) const
{
    const auto found = families.find (family);
    return found == families.end() ? std::string() : found->second.help;
}

std::optional<double> ParsedMetrics::value (const std::string& sample, Fields labels) const
{
    // Compares whole label sets, regardless of order: a sample with one label more than asked for
    // does not match, unlike in sum().
    const std::map<std::string, std::string> wanted (labels.begin(), labels.end());
    for (const auto& candidate : samples)
        if (candidate.name == sample && candidate.labels == wanted)
            return candidate.value;
    return std::nullopt;
}

double ParsedMetrics::sum (const std::string& sample, const Fields& labels) const
{
    double total = 0;
    for (const auto& candidate : samples)
    {
        // Each given label must be present with its value, and further labels are ignored, so no
        // labels at all adds up every sample of the name. The total is 0 when nothing matches.
        bool matches = candidate.name == sample;
        for (const auto& [name, value] : labels)
        {
            const auto found = candidate.labels.find (name);
            matches = matches && found != candidate.labels.end() && found->second == value;
        }
        if (matches)
            total += candidate.value;
    }
    return total;
}

} // namespace prismara::test
