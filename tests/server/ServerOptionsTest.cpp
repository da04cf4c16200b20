// The command line's --metrics address, trusted proxies and the operator's help.
#include "AdminProcess.h"
#include "TestServer.h"
#include "program/ServerOptions.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace prismara::test
{
namespace
{

// The program name goes first, as in a real argv, where the arguments proper start at index 1.
ServerOptions Parsed (const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv{ "prismara-server" };
    argv.insert (argv.end(), arguments.begin(), arguments.end());
    return ServerOptions::parse (static_cast<int> (argv.size()), argv.data());
}

TEST (ServerOptions, MetricsAreOffUnlessGivenAnAddressAndPort)
{
    EXPECT_EQ (Parsed ({}).metricsHost, "");

    // Ports 0 and 65535 are the two ends of the accepted range. The brackets separate the colons
    // of an IPv6 address from the one before the port, and are not part of the host.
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
    // In order: no host, an empty host, an empty port, one above the highest port, a service name
    // and a negative number.
    for (const auto* text : { "9100", ":9100", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:http", "127.0.0.1:-1" })
        EXPECT_THROW (Parsed ({ "--metrics", text }), std::invalid_argument) << text;
    EXPECT_THROW (Parsed ({ "--metrics" }), std::invalid_argument);
}

TEST (ServerOptions, TrustProxyAloneNamesThisMachineAndMayNameProxies)
{
    EXPECT_TRUE (Parsed ({}).http.trustedProxies.empty());

    // The value is optional, so the word after --trust-proxy must not be taken for a list when it
    // is an option. That logRequests is off shows --quiet was read as one.
    const auto alone = Parsed ({ "--trust-proxy", "--quiet" });
    EXPECT_TRUE (alone.http.trustedProxies.contain ("127.0.0.1"));
    EXPECT_TRUE (alone.http.trustedProxies.contain ("::1"));
    EXPECT_FALSE (alone.http.trustedProxies.contain ("10.1.2.3"));
    EXPECT_FALSE (alone.http.logRequests);

    // A list replaces the default instead of adding to it: ::1 is no longer trusted. The port
    // behind it shows that reading goes on after the list.
    const auto named = Parsed ({ "--trust-proxy", "127.0.0.1,10.0.0.0/8", "--port", "9" });
    EXPECT_TRUE (named.http.trustedProxies.contain ("10.1.2.3"));
    EXPECT_TRUE (named.http.trustedProxies.contain ("127.0.0.1"));
    EXPECT_FALSE (named.http.trustedProxies.contain ("::1"));
    EXPECT_EQ (named.port, 9);

    // An IPv4 prefix has at most 32 bits.
    EXPECT_THROW (Parsed ({ "--trust-proxy", "10.0.0.0/40" }), std::invalid_argument);
}

// A catch-all trusted proxy lets any client choose its address; two storages leave in
// doubt which one holds the games.
TEST (ServerOptions, ACatchAllProxyOrTwoStoragesAreRefusedUnlessMeant)
{
    for (const char* list : { "0.0.0.0/0", "::/0", "127.0.0.1,0.0.0.0/1", "2000::/3", "10.0.0.0/7" })
        EXPECT_THROW (Parsed ({ "--trust-proxy", list }), std::invalid_argument) << list;
    for (const char* list : { "10.0.0.0/8", "2001:db8::/32", "127.0.0.1,::1" })
        EXPECT_NO_THROW (Parsed ({ "--trust-proxy", list })) << list;
    // The permission comes after the list it applies to, so the list cannot be refused for good
    // before the rest of the command line is read.
    const auto meant = Parsed ({ "--trust-proxy", "0.0.0.0/0", "--trust-proxy-anywhere" });
    EXPECT_TRUE (meant.http.trustedProxies.contain ("203.0.113.9"));

    // Tried in both orders, since either option may be the one that meets the other.
    EXPECT_THROW (Parsed ({ "--data", "games", "--postgres", "postgresql://db/prismara" }), std::invalid_argument);
    EXPECT_THROW (Parsed ({ "--postgres", "postgresql://db/prismara", "--data", "games" }), std::invalid_argument);
    EXPECT_EQ (Parsed ({ "--data", "games" }).dataDirectory, "games");
}

// A server that cannot start says what is wrong, in words the operator can act on.
TEST (ServerCommandLine, AServerThatCannotStartSaysWhy)
{
    const auto data = (TestRoot() / "cannot-start").string();
    // Holds a port for the last case below. The address leaves the port at 0, so the system picks
    // a free one and getsockname tells which. The socket has to stay open until the loop is done,
    // or the server could bind the port and start.
    const int busy = socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in place{};
    place.sin_family = AF_INET;
    place.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ASSERT_EQ (bind (busy, reinterpret_cast<sockaddr*> (&place), sizeof place), 0);
    ASSERT_EQ (listen (busy, 1), 0);
    socklen_t length = sizeof place;
    getsockname (busy, reinterpret_cast<sockaddr*> (&place), &length);
    const auto busyPort = std::to_string (ntohs (place.sin_port));

    // Added only to the cases that get past the options, so that the address is what stops them.
    const std::vector<std::string> started = { "--data", data, "--password-hashing", "minimal" };
    struct Case
    {
        std::vector<std::string> arguments;
        int exitStatus;
        // A part of the error output, enough to tell the cause.
        std::string says;
    };
    const Case cases[] = {
        { { "--trust-proxy", "0.0.0.0/0" }, 2, "--trust-proxy names a prefix wider than /8" },
        { { "--data", data, "--postgres", "postgresql://127.0.0.1:1/none" }, 2, "give one of them" },
        { { "--host", "192.0.2.1", "--port", "0" }, 1, "192.0.2.1 is not an address of this machine" },
        { { "--host", "300.1.2.3", "--port", "0" }, 1, "300.1.2.3 is neither an IP address nor a name" },
        { { "--host", "127.0.0.1", "--port", busyPort }, 1, "the port is in use by another program" },
    };
    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        if (c.exitStatus == 1)
            arguments.insert (arguments.end(), started.begin(), started.end());
        const auto finished = AdminProcess::runServer (arguments);
        EXPECT_EQ (finished.exitStatus, c.exitStatus) << c.says;
        EXPECT_NE (finished.errors.find (c.says), std::string::npos) << finished.errors;
        // The message has to name the cause, not leave the operator with a question.
        EXPECT_EQ (finished.errors.find ("is the port in use?"), std::string::npos) << finished.errors;
    }
    close (busy);
}

// The operator's command line: help wherever it is asked for, and a real mistake still fails.
TEST (AdminCommandLine, HelpAnywhereSucceedsAndMistakesStillFail)
{
    // Help is asked for alone, after a command, after a command's argument and after an option
    // with its value. "ban" without a name is a mistake further down, but with -h it succeeds.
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
        // The usage text belongs on the normal output, because here it is the result asked for and
        // not an error.
        EXPECT_NE (finished.out.find ("Usage: prismara-server admin COMMAND"), std::string::npos) << finished.out;
    }

    // A command line it cannot read exits 2, as the README says.
    for (const auto& unreadable : std::vector<std::vector<std::string>>{
             {}, { "fly-away" }, { "ban" }, { "list-tris", "extra" }, { "list-tris", "--no-such-option" } })
        EXPECT_EQ (AdminProcess::run (unreadable).exitStatus, 2) << unreadable.size() << " arguments";
}

} // namespace
} // namespace prismara::test
