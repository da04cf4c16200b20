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

std::vector<std::string> linesOf (const std::string& text)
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
    const auto at = [&] (int second) { return start + std::chrono::seconds (second); };
    {
        ErrorLog log (file, std::chrono::seconds (60));
        for (int second = 0; second < 50; ++second)
            log.write ("storage error: database away", at (second));
        log.write ("internal error: other", at (10));
        log.write ("storage error: database away", at (61));
        log.write ("storage error: database away", at (62));
        log.write ("storage error: database away", at (63));
    }
    EXPECT_EQ (
        linesOf (wholeContentOf (file)),
        (std::vector<std::string>{ "storage error: database away", "internal error: other",
                                   "storage error: database away (and 49 times more since it was last written)",
                                   "storage error: database away (and 2 times more since it was last written)" }));
    std::fclose (file);
}

TEST (ErrorLogTest, BehindAProxyTheRequestLogNamesThePlayersAddress)
{
    const auto dataDirectory = testRoot() / "proxy-log";
    std::string output;
    {
        ServerProcess server ({ "--data", dataDirectory.string(), "--trust-proxy" }, ServerProcess::Logging::captured);
        const auto response = RawHttp::exchange (server.port(), "POST /GetSubject.php HTTP/1.1\r\nHost: x\r\n"
                                                                "X-Real-IP: 203.0.113.7\r\nConnection: close\r\n"
                                                                "Content-Length: 0\r\n\r\n");
        ASSERT_EQ (RawHttp::status (response), 200) << response;
        server.kill (SIGTERM);
        server.wait();
        output = server.output();
    }
    EXPECT_NE (output.find (" 203.0.113.7 POST /GetSubject.php 200 "), std::string::npos) << output;
    EXPECT_EQ (output.find (" 127.0.0.1 POST"), std::string::npos) << output;
}

// The server's own PostgreSQL database, which the test then closes to it. (An SQLite file
// the server holds open cannot be taken away from it.)
class StorageAwayTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        if (testPostgresUrl().empty())
            GTEST_SKIP() << "PRISMARA_TEST_POSTGRES_URL is not set";
        admin ("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
        admin ("CREATE DATABASE " + database);
    }

    void TearDown() override
    {
        if (! testPostgresUrl().empty())
            admin ("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
    }

    static void admin (const std::string& sql)
    {
        pqxx::connection connection (testPostgresUrl());
        pqxx::nontransaction statement (connection);
        statement.exec (sql);
    }

    std::string databaseUrl() const
    {
        const auto url = testPostgresUrl();
        return url.substr (0, url.rfind ('/') + 1) + database;
    }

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
    for (const auto& line : linesOf (output))
    {
        if (line.rfind ("storage error: ", 0) != 0)
            continue;
        ++errorLines;
        const auto count = line.find ("(and ");
        if (count != std::string::npos)
            toldRepeats += std::stoi (line.substr (count + 5));
    }
    // A few lines (a lost connection, then failing to connect, then the count at the end)
    // that account for every failed request.
    EXPECT_GE (errorLines, 1) << output;
    EXPECT_LE (errorLines, 4) << output;
    EXPECT_GE (errorLines + toldRepeats, requests) << output;
    EXPECT_LE (toldRepeats, requests) << output;
}

INSTANTIATE_TEST_SUITE_P (Postgres, StorageAwayTest, ::testing::Values (std::string ("postgres")));

} // namespace
} // namespace prismara::test
