// The text exposition format as written, and as Prometheus's own parser reads it back.
#include "ParsedMetrics.h"
#include "metrics/ExpositionWriter.h"
#include "metrics/Histogram.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace prismara::test
{
namespace
{

// Checks metrics text in two ways: against literal expected output, and by parsing it and looking
// up the samples that come out. A test announces a family, adds its samples or a histogram
// snapshot, and takes the accumulated text at the end. The literal comparisons pin order, spacing
// and escaping, while the round trip shows that awkward values keep their meaning.
TEST (ExpositionWriter, WritesHelpAndTypeThenOneSampleALine)
{
    ExpositionWriter writer;
    writer.family ("jobs_total", "counter", "Jobs done.");
    writer.sample ("jobs_total", { { "route", "LogIn.php" }, { "status", "200" } }, 3);
    // Without labels the braces are left out altogether, and a zero is still written as a sample.
    writer.sample ("jobs_total", {}, 0);
    EXPECT_EQ (writer.text(), "# HELP jobs_total Jobs done.\n"
                              "# TYPE jobs_total counter\n"
                              "jobs_total{route=\"LogIn.php\",status=\"200\"} 3\n"
                              "jobs_total 0\n");
}

TEST (ExpositionWriter, EscapesLabelValuesAndHelpTexts)
{
    ExpositionWriter writer;
    writer.family ("odd", "gauge", "A \\ and a \"quote\"\nover two lines.");
    writer.sample ("odd", { { "text", "C:\\dir \"x\"\nnext" } }, 1.5);
    // Label values escape backslash, quote and line break; help texts backslash and line break.
    EXPECT_EQ (writer.text(), "# HELP odd A \\\\ and a \"quote\"\\nover two lines.\n"
                              "# TYPE odd gauge\n"
                              "odd{text=\"C:\\\\dir \\\"x\\\"\\nnext\"} 1.5\n");
}

TEST (ExpositionWriter, HistogramBucketsCountEverythingUpToTheirBoundAndEndWithInfSumAndCount)
{
    // Bounds are inclusive and counts cumulative: 0.25 and 0.5 fall under 0.5, 0.75 makes 3, 3.0
    // makes 4, and 20 and 50 appear only in +Inf. These values are exact in binary, so the sum is
    // exactly 74.5.
    Histogram histogram ({ 0.5, 1, 10 });
    for (const double value : { 0.25, 0.5, 0.75, 3.0, 20.0, 50.0 })
        histogram.observe (value);
    ExpositionWriter writer;
    writer.family ("wait_seconds", "histogram", "Waits.");
    writer.histogram ("wait_seconds", { { "route", "a" } }, histogram.snapshot());
    EXPECT_EQ (writer.text(), "# HELP wait_seconds Waits.\n"
                              "# TYPE wait_seconds histogram\n"
                              "wait_seconds_bucket{route=\"a\",le=\"0.5\"} 2\n"
                              "wait_seconds_bucket{route=\"a\",le=\"1\"} 3\n"
                              "wait_seconds_bucket{route=\"a\",le=\"10\"} 4\n"
                              "wait_seconds_bucket{route=\"a\",le=\"+Inf\"} 6\n"
                              "wait_seconds_sum{route=\"a\"} 74.5\n"
                              "wait_seconds_count{route=\"a\"} 6\n");
}

TEST (ExpositionWriter, WritesNumbersAsPrometheusClientsDo)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Whole numbers carry no decimal point, and the switch to an exponent lies between 100000 and
    // 1e6. Comparing text also covers NaN, which equals nothing as a number.
    const std::pair<double, const char*> cases[] = {
        { 0, "0" },         { 7, "7" },           { 0.0005, "0.0005" },  { 2.5, "2.5" },
        { -3.25, "-3.25" }, { 100000, "100000" }, { 1e6, "1e+06" },      { 123456789012, "1.23456789012e+11" },
        { 0.1, "0.1" },     { infinity, "+Inf" }, { -infinity, "-Inf" }, { std::nan (""), "NaN" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (ExpositionWriter::number (value), text) << value;
}

TEST (ExpositionWriter, PrometheusParserReadsBackExactlyWhatWasWritten)
{
    // Holds the characters that are escaped in label values, plus some that must pass untouched:
    // commas, braces, an equals sign and non-ASCII letters.
    const std::string awkward = "C:\\dir \"quoted\"\nsecond line, ünïcödé, {braces}=";
    Histogram histogram ({ 0.001, 0.25 });
    histogram.observe (0.0005);
    histogram.observe (0.125);
    histogram.observe (4);
    ExpositionWriter writer;
    writer.family ("odd_total", "counter", "Help with \\ and\na line break.");
    writer.sample ("odd_total", { { "text", awkward }, { "empty", "" } }, 12);
    writer.family ("wait_seconds", "histogram", "Waits.");
    writer.histogram ("wait_seconds", { { "text", awkward } }, histogram.snapshot());
    writer.family ("level", "gauge", "Level.");
    writer.sample ("level", {}, std::nan (""));

    const auto parsed = ParsedMetrics::parse (writer.text());
    // The parser names a counter family without its _total suffix, while the sample below keeps
    // the full name.
    EXPECT_EQ (parsed.type ("odd"), "counter");
    EXPECT_EQ (parsed.help ("odd"), "Help with \\ and\na line break.");
    // The label with the empty value is part of the lookup too, so it must have been written and
    // not dropped.
    EXPECT_EQ (parsed.value ("odd_total", { { "text", awkward }, { "empty", "" } }), 12);
    EXPECT_EQ (parsed.type ("wait_seconds"), "histogram");
    EXPECT_EQ (parsed.value ("wait_seconds_bucket", { { "text", awkward }, { "le", "0.001" } }), 1);
    EXPECT_EQ (parsed.value ("wait_seconds_bucket", { { "text", awkward }, { "le", "0.25" } }), 2);
    EXPECT_EQ (parsed.value ("wait_seconds_bucket", { { "text", awkward }, { "le", "+Inf" } }), 3);
    // 0.0005 + 0.125 + 4, compared exactly: a number written with too few digits would fail here.
    EXPECT_EQ (parsed.value ("wait_seconds_sum", { { "text", awkward } }), 4.1255);
    EXPECT_EQ (parsed.value ("wait_seconds_count", { { "text", awkward } }), 3);
    EXPECT_EQ (parsed.type ("level"), "gauge");
    const auto level = parsed.value ("level");
    // Stops before the dereference below if the sample is absent. NaN differs even from itself, so
    // isnan replaces an equality check.
    ASSERT_TRUE (level);
    EXPECT_TRUE (std::isnan (*level));
}

} // namespace
} // namespace prismara::test
