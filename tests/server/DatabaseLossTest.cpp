// The database going away under a running server: a SQLite file deleted or replaced is
// noticed, and no write is acknowledged into it; PostgreSQL restarting costs no request.
#include "BackendNames.h"
#include "ProcessFixture.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <pqxx/pqxx>
#include <thread>

namespace prismara::test
{
namespace
{

class DatabaseLossTest : public ProcessFixture
{
protected:
    Reply createUser (const std::string& name)
    {
        return post ("CreateUser.php", { { "username", name }, { "password", "long enough" } });
    }

    const std::string unavailable = "The game's database is not available right now, please try again later";
};

TEST_P (DatabaseLossTest, ADeletedOrReplacedDatabaseFileRefusesWritesAndSaysSoLoudly)
{
    if (GetParam() != "sqlite")
        GTEST_SKIP() << "a PostgreSQL database has no file of the server's";
    namespace fs = std::filesystem;
    const fs::path file = dataDirectory() + "/prismara.sqlite3";
    const struct
    {
        const char* what;
        void (*loseIt) (const fs::path& file);
    } losses[] = {
        { "the data folder deleted", [] (const fs::path& file) { fs::remove_all (file.parent_path()); } },
        { "the file replaced by a copy",
          [] (const fs::path& file)
          {
              fs::copy_file (file, file.string() + ".copy");
              fs::rename (file.string() + ".copy", file);
          } },
    };
    for (const auto& loss : losses)
    {
        freshStorage();
        start ({}, ServerProcess::Logging::captured);
        ASSERT_EQ (createUser ("before").body, "succes") << loss.what;
        loss.loseIt (file);
        for (const char* name : { "after", "later" })
        {
            const auto refused = createUser (name);
            EXPECT_EQ (refused.status, 503) << loss.what;
            EXPECT_EQ (refused.body, unavailable) << loss.what;
        }
        server->kill (SIGTERM);
        server->wait();
        const auto output = server->output();
        EXPECT_NE (output.find ("THE DATABASE FILE IS GONE: " + file.string()), std::string::npos)
            << loss.what << ": " << output;
    }
}

// A restart of PostgreSQL ends every connection the server keeps: none of them may fail a
// request afterwards (ending them all from the database side is what a restart does to them).
TEST_P (DatabaseLossTest, ConnectionsThatPostgresEndedFailNoRequest)
{
    if (GetParam() != "postgres")
        GTEST_SKIP() << "SQLite keeps no connections to a database server";
    start ({ "--accounts-per-hour", "100" });
    // Reads, writes and counts, on several connections at once, so that the pool keeps a few.
    std::vector<std::thread> players;
    for (int i = 0; i < 6; ++i)
        players.emplace_back ([this, i] { createUser ("early" + std::to_string (i)); });
    for (auto& player : players)
        player.join();

    pqxx::connection admin (TestPostgresUrl());
    pqxx::nontransaction ending (admin);
    const auto others = "FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND datname = current_database()";
    ASSERT_GT (ending.exec1 (std::string ("SELECT count(*) ") + others)[0].as<int>(), 0);
    ending.exec (std::string ("SELECT pg_terminate_backend(pid) ") + others);
    for (int wait = 0; wait < 100 && ending.exec1 (std::string ("SELECT count(*) ") + others)[0].as<int>() > 0; ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (createUser ("late" + std::to_string (i)).body, "succes") << i;
        EXPECT_EQ (
            post ("LogIn.php",
                  { { "username", "nobody" + std::to_string (i) }, { "password", "wrong guess" }, { "deviceid", "d" } })
                .body,
            "Wrong username or password")
            << i;
        EXPECT_EQ (post ("GetTriStats.php", { { "username", "early1" } }).status, 200) << i;
    }
}

PRISMARA_ON_BOTH_BACKENDS (DatabaseLossTest);

} // namespace
} // namespace prismara::test
