// The command line's --metrics address, trusted proxies and the operator's help.
#include "AdminProcess.h"
#include "program/ServerOptions.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace prismara::test
{
namespace
{

ServerOptions Parsed (const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv{ "prismara-server" };
    argv.insert (argv.end(), arguments.begin(), arguments.end());
    return ServerOptions::parse (static_cast<int> (argv.size()), argv.data());
}

TEST (ServerOptions, MetricsAreOffUnlessGivenAnAddressAndPort)
{
    EXPECT_EQ (Parsed ({}).metricsHost, "");

    const std::tuple<const char*, const char*, int> accepted[] = {
        { "127.0.0.1:9100", "127.0.0.1", 9100 },
        { "0.0.0.0:0", "0.0.0.0", 0 },
        { "[::1]:9100", "::1", 9100 },
        { "monitor.local:65535", "monitor.local", 65535 },
    };
    for (const auto& [text, host, port] : accepted)
    {
        const auto options = Parsed ({ "--metrics", text });
        EXPECT_EQ (options.metricsHost, host) << text;
        EXPECT_EQ (options.metricsPort, port) << text;
    }
    for (const auto* text : { "9100", ":9100", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:http", "127.0.0.1:-1" })
        EXPECT_THROW (Parsed ({ "--metrics", text }), std::invalid_argument) << text;
    EXPECT_THROW (Parsed ({ "--metrics" }), std::invalid_argument);
}

TEST (ServerOptions, TrustProxyAloneNamesThisMachineAndMayNameProxies)
{
    EXPECT_TRUE (Parsed ({}).http.trustedProxies.empty());

    const auto alone = Parsed ({ "--trust-proxy", "--quiet" });
    EXPECT_TRUE (alone.http.trustedProxies.contain ("127.0.0.1"));
    EXPECT_TRUE (alone.http.trustedProxies.contain ("::1"));
    EXPECT_FALSE (alone.http.trustedProxies.contain ("10.1.2.3"));
    EXPECT_FALSE (alone.http.logRequests);

    const auto named = Parsed ({ "--trust-proxy", "127.0.0.1,10.0.0.0/8", "--port", "9" });
    EXPECT_TRUE (named.http.trustedProxies.contain ("10.1.2.3"));
    EXPECT_TRUE (named.http.trustedProxies.contain ("127.0.0.1"));
    EXPECT_FALSE (named.http.trustedProxies.contain ("::1"));
    EXPECT_EQ (named.port, 9);

    EXPECT_THROW (Parsed ({ "--trust-proxy", "10.0.0.0/40" }), std::invalid_argument);
}

// The operator's command line: help wherever it is asked for, and a real mistake still fails.
TEST (AdminCommandLine, HelpAnywhereSucceedsAndMistakesStillFail)
{
    const std::vector<std::string> helpWanted[] = {
        { "--help" },
        { "-h" },
        { "list-tris", "--help" },
        { "remove-tri", "7", "--help" },
        { "ban", "--data", "x", "-h" },
    };
    for (const auto& arguments : helpWanted)
    {
        const auto finished = AdminProcess::run (arguments);
        EXPECT_EQ (finished.exitStatus, 0) << arguments.back() << " after " << arguments.size() - 1 << " arguments";
        EXPECT_NE (finished.out.find ("Usage: prismara-server admin COMMAND"), std::string::npos) << finished.out;
    }

    EXPECT_EQ (AdminProcess::run ({}).exitStatus, 2);
    EXPECT_EQ (AdminProcess::run ({ "fly-away" }).exitStatus, 2);
}

} // namespace
} // namespace prismara::test
