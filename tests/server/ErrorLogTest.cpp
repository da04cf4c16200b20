// The operator's log stays readable: a storage error that every request meets is written
// once with a count, and behind a proxy the log names the player's address.
#include "ChildProcess.h"
#include "RawHttp.h"
#include "ServerProcess.h"
#include "TestServer.h"
#include "http/ErrorLog.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <pqxx/pqxx>
#include <sstream>

namespace prismara::test
{
namespace
{

// Drives the error log directly with made-up times, and whole server processes whose output is
// captured or left unread. The process tests share one pattern: start the server, send raw HTTP,
// stop it with SIGTERM, wait for its end, and only then read the output, so that lines written
// during shutdown are included. Expectations are then matched as lines or substrings of that
// output. The PostgreSQL fixture adds a database of its own that can be cut off while the server
// runs.
std::vector<std::string> LinesOf (const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream (text);
    for (std::string line; std::getline (stream, line);)
        lines.push_back (line);
    return lines;
}

TEST (ErrorLogTest, RepeatsWithinTheIntervalAreCountedNotWritten)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE (file, nullptr);
    const auto start = ErrorLog::Clock::now();
    // Times are passed in rather than waited for, so a minute of log traffic takes no real time.
    const auto at = [&] (int second) { return start + std::chrono::seconds (second); };
    {
        // The inner block matters: closing it destroys the log, which writes out the repeats still
        // pending before the file is read.
        ErrorLog log (file, std::chrono::seconds (60));
        for (int second = 0; second < 50; ++second)
            log.write ("storage error: database away", at (second));
        log.write ("internal error: other", at (10));
        // The first line was written at second 0 and seconds 1 to 49 were only counted. At 61 the
        // 60-second interval is over, so this line is written with 49; those at 62 and 63 are left
        // for the closing line with 2.
        log.write ("storage error: database away", at (61));
        log.write ("storage error: database away", at (62));
        log.write ("storage error: database away", at (63));
    }
    EXPECT_EQ (
        LinesOf (WholeContentOf (file)),
        (std::vector<std::string>{ "storage error: database away", "internal error: other",
                                   "storage error: database away (and 49 times more since it was last written)",
                                   "storage error: database away (and 2 times more since it was last written)" }));
    std::fclose (file);
}

// On an IPv6 socket an IPv4 proxy arrives as ::ffff:127.0.0.1, which is the same proxy; an
// address it forwards in either form is logged as IPv4.
TEST (ErrorLogTest, BehindAProxyTheRequestLogNamesThePlayersAddress)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* forwarded; // empty: no X-Real-IP
        const char* logged;
    };
    const Case cases[] = {
        { { "--trust-proxy" }, "203.0.113.7", "203.0.113.7" },
        { { "--host", "::", "--trust-proxy" }, "203.0.113.7", "203.0.113.7" },
        { { "--host", "::", "--trust-proxy" }, "::ffff:198.51.100.9", "198.51.100.9" },
        { { "--host", "::", "--trust-proxy" }, "", "127.0.0.1" },
        { { "--host", "::", "--trust-proxy", "10.0.0.0/8,127.0.0.0/8" }, "203.0.113.7", "203.0.113.7" },
        { { "--host", "::", "--trust-proxy", "10.0.0.0/8" }, "203.0.113.7", "127.0.0.1" },
        { { "--host", "::" }, "203.0.113.7", "127.0.0.1" },
    };
    const auto dataDirectory = TestRoot() / "proxy-log";
    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        arguments.insert (arguments.end(), { "--data", dataDirectory.string() });
        std::string output;
        {
            ServerProcess server (arguments, ServerProcess::Logging::captured);
            const std::string forwarded = *c.forwarded ? std::string ("X-Real-IP: ") + c.forwarded + "\r\n" : "";
            const auto response =
                RawHttp::exchange (server.port(), "POST /GetSubject.php HTTP/1.1\r\nHost: x\r\n" + forwarded +
                                                      "Connection: close\r\nContent-Length: 0\r\n\r\n");
            ASSERT_EQ (RawHttp::status (response), 200) << response;
            server.kill (SIGTERM);
            server.wait();
            output = server.output();
        }
        EXPECT_NE (output.find (std::string (" ") + c.logged + " POST /GetSubject.php 200 "), std::string::npos)
            << c.forwarded << output;
        EXPECT_EQ (output.find ("::ffff:"), std::string::npos) << output;
    }
}

// Behind a proxy on this machine without --trust-proxy every player shares the proxy's
// address and limits: the operator is warned, once, of forwarding headers not believed.
TEST (ErrorLogTest, AProxyOnThisMachineThatIsNotTrustedIsWarnedOfOnce)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* forwarding; // header lines each request carries
        // How many times the warning may appear in the whole output, not per request.
        std::size_t warnings;
    };
    const Case cases[] = {
        { {}, "X-Real-IP: 203.0.113.7\r\n", 1 },
        { {}, "X-Forwarded-For: 203.0.113.7\r\n", 1 },
        { { "--host", "::" }, "Forwarded: for=203.0.113.7\r\n", 1 },
        { { "--trust-proxy" }, "X-Real-IP: 203.0.113.7\r\n", 0 },
        { {}, "", 0 },
    };
    const std::string warning = "carry forwarding headers, which are not believed without --trust-proxy";
    const auto dataDirectory = TestRoot() / "proxy-warning";
    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        arguments.insert (arguments.end(), { "--data", dataDirectory.string() });
        ServerProcess server (arguments, ServerProcess::Logging::captured);
        // Three requests, each on its own connection, so that a warning given per request or per
        // connection would be counted 3 times instead of once.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ (
                RawHttp::status (RawHttp::exchange (server.port(), std::string ("POST /GetSubject.php HTTP/1.1\r\n"
                                                                                "Host: x\r\n") +
                                                                       c.forwarding +
                                                                       "Connection: close\r\n"
                                                                       "Content-Length: 0\r\n\r\n")),
                200);
        server.kill (SIGTERM);
        server.wait();
        const auto output = server.output();
        std::size_t found = 0;
        for (auto at = output.find (warning); at != std::string::npos; at = output.find (warning, at + 1))
            ++found;
        EXPECT_EQ (found, c.warnings) << c.forwarding << output;
    }
}

// A request log nobody reads (a full pipe) holds up no request: the lines that do not fit
// are dropped, and once the output moves again the log says how many.
TEST (ErrorLogTest, AStalledRequestLogHoldsUpNoRequest)
{
    ServerProcess server ({ "--data", (TestRoot() / "stalled-log").string() }, ServerProcess::Logging::stalled);
    // No Connection: close here: HTTP/1.1 keeps the connection open, which lets the next request
    // follow on it.
    const std::string request = "POST /VersionCheck.php HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
    // 12 000 lines of about 70 bytes: far more than the pipe (64 KiB) and the log's queue hold.
    constexpr int connections = 12, perConnection = 1000;
    for (int connection = 0; connection < connections; ++connection)
    {
        std::string requests;
        // Starts at 1 because the closing request added below is the last of the 1000.
        for (int i = 1; i < perConnection; ++i)
            requests += request;
        requests += "POST /VersionCheck.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        // The requests go out together on one connection. If writing the log blocked the server,
        // replies would be missing and the count below would fall short.
        const auto replies = RawHttp::exchange (server.port(), requests);
        int answered = 0;
        for (auto at = replies.find ("HTTP/1.1 200 OK"); at != std::string::npos;
             at = replies.find ("HTTP/1.1 200 OK", at + 1))
            ++answered;
        ASSERT_EQ (answered, perConnection) << "connection " << connection;
    }
    // Up to here nobody has read the pipe. Draining it lets the log move again, and the request
    // that follows gives it something new to write.
    server.readOutput();
    EXPECT_EQ (RawHttp::status (RawHttp::exchange (server.port(), "POST /VersionCheck.php HTTP/1.1\r\nHost: x\r\n"
                                                                  "Connection: close\r\nContent-Length: 0\r\n\r\n")),
               200);
    server.kill (SIGTERM);
    server.wait();
    const auto output = server.output();
    EXPECT_NE (output.find (" request log lines were dropped: the output did not take them in time\n"),
               std::string::npos)
        << output.substr (0, 2000);
    EXPECT_NE (output.find ("prismara-server stopped"), std::string::npos);
}

// The server's own PostgreSQL database, which the test then closes to it. (An SQLite file
// the server holds open cannot be taken away from it.)
class StorageAwayTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        if (TestPostgresUrl().empty())
            GTEST_SKIP() << "PRISMARA_TEST_POSTGRES_URL is not set";
        // Clears away a database left by a run that did not reach TearDown; FORCE also ends
        // sessions still connected to it.
        admin ("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
        admin ("CREATE DATABASE " + database);
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skip in SetUp, so the missing URL has to be
        // checked again.
        if (! TestPostgresUrl().empty())
            admin ("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
    }

    // PostgreSQL refuses CREATE DATABASE and DROP DATABASE inside a transaction block, hence the
    // nontransaction. The connection goes to the database of the configured URL, as a session
    // cannot drop the database it is connected to.
    static void admin (const std::string& sql)
    {
        pqxx::connection connection (TestPostgresUrl());
        pqxx::nontransaction statement (connection);
        statement.exec (sql);
    }

    std::string databaseUrl() const
    {
        const auto url = TestPostgresUrl();
        return url.substr (0, url.rfind ('/') + 1) + database;
    }

    // Keep it lower case: PostgreSQL folds the unquoted name in the DDL statements to lower case,
    // while the datname comparison is exact.
    const std::string database = "prismara_storage_away";
};

TEST_P (StorageAwayTest, AnErrorEveryRequestMeetsIsLoggedOnceWithACount)
{
    constexpr int requests = 40;
    std::string output;
    {
        ServerProcess server ({ "--postgres", databaseUrl() }, ServerProcess::Logging::captured);
        ASSERT_EQ (
            RawHttp::status (RawHttp::postFrom (server.port(), "127.0.0.1", "GetTriStats.php", "username=Anonymous")),
            200);
        // Barring new connections leaves existing ones alive, so the sessions are ended next. In
        // the opposite order the server could reconnect in between.
        admin ("ALTER DATABASE " + database + " ALLOW_CONNECTIONS false");
        admin ("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database + "'");
        for (int i = 0; i < requests; ++i)
            EXPECT_EQ (RawHttp::status (
                           RawHttp::postFrom (server.port(), "127.0.0.1", "GetTriStats.php", "username=Anonymous")),
                       503)
                << i;
        server.kill (SIGTERM);
        server.wait();
        output = server.output();
        admin ("ALTER DATABASE " + database + " ALLOW_CONNECTIONS true");
    }
    int errorLines = 0;
    int toldRepeats = 0;
    for (const auto& line : LinesOf (output))
    {
        if (line.rfind ("storage error: ", 0) != 0)
            continue;
        ++errorLines;
        const auto count = line.find ("(and ");
        // The marker is 5 characters long, and stoi stops at the space after the number: "(and 38
        // times more" gives 38.
        if (count != std::string::npos)
            toldRepeats += std::stoi (line.substr (count + 5));
    }
    // A few lines (a lost connection, then failing to connect, then the count at the end)
    // that account for every failed request.
    EXPECT_GE (errorLines, 1) << output;
    EXPECT_LE (errorLines, 4) << output;
    // The sum may pass 40, because a closing line only reports repeats and is no error itself: two
    // written errors, 38 repeats and the closing line make 3 + 38 = 41.
    EXPECT_GE (errorLines + toldRepeats, requests) << output;
    EXPECT_LE (toldRepeats, requests) << output;
}

INSTANTIATE_TEST_SUITE_P (Postgres, StorageAwayTest, ::testing::Values (std::string ("postgres")));

} // namespace
} // namespace prismara::test
