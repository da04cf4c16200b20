// A server killed with SIGKILL in the middle of uploads keeps every upload it acknowledged.
#include "BackendNames.h"
#include "BackendTest.h"
#include "ServerProcess.h"
#include "storage/SqliteStorage.h"
#include "TestServer.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace prismara::test
{
namespace
{

// Uploads from several threads to a server process, kills that process outright, then asks a
// second process on the same storage for what the first had confirmed. The fixture supplies an
// empty storage and an HTTP helper; the list of confirmed ids outlives the first server. Uploaders
// share that list under a mutex and are joined before it is read without the lock. On SQLite the
// file is checked between the two servers.
class DurabilityTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked here before
        // the storage is touched.
        if (IsSkipped())
            return;
        freshStorage(); // empty database with its schema
    }

    // No response at all becomes status 0 with an empty body, which lacks the succes prefix and so
    // ends an uploader's loop.
    static Reply post (int port, const std::string& script, const Fields& fields)
    {
        httplib::Client client ("127.0.0.1", port);
        client.set_read_timeout (10, 0);
        const auto result =
            client.Post (("/" + script).c_str(), FormBody (fields), "application/x-www-form-urlencoded");
        return result ? Reply{ result->status, result->body } : Reply{ 0, "" };
    }
};

std::string SqliteIntegrity (const std::string& path)
{
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    // Read-write, because SQLite may have to write to recover from the journal a killed process
    // left; without the create flag, a missing file fails instead of passing as an empty database.
    if (sqlite3_open_v2 (path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2 (db, "PRAGMA integrity_check", -1, &statement, nullptr);
        // A sound database answers with the single row ok, otherwise the first row names a
        // problem. The text belongs to the statement, so it is copied into verdict before
        // finalize.
        verdict = sqlite3_step (statement) == SQLITE_ROW
                      ? reinterpret_cast<const char*> (sqlite3_column_text (statement, 0))
                      : "no answer";
        sqlite3_finalize (statement);
    }
    sqlite3_close (db);
    return verdict;
}

TEST_P (DurabilityTest, AcknowledgedUploadsSurviveSigkill)
{
    constexpr int uploaders = 4;
    constexpr std::size_t acknowledgementsBeforeKill = 200;
    const std::string data = "[1,[0.25,0.5,0.75,0.5,0.5,1,255,128,0]]";

    std::vector<long long> acknowledged;
    {
        ServerProcess server (storageArguments());
        ASSERT_EQ (
            post (server.port(), "CreateUser.php", { { "username", "durable" }, { "password", "secret99" } }).body,
            "succes");
        std::mutex mutex;
        // Each upload a Tri of its own, as the current client sends them.
        std::atomic<int> uploads{ 0 };
        std::condition_variable enough;
        std::vector<std::thread> threads;
        for (int i = 0; i < uploaders; ++i)
        {
            threads.emplace_back (
                [&]
                {
                    for (;;)
                    {
                        const auto reply = post (server.port(), "UploadTri.php",
                                                 { { "username", "durable" },
                                                   { "answer", "1" },
                                                   { "data", data },
                                                   { "uploadid", std::to_string (++uploads) } });
                        if (reply.body.rfind ("succes\n", 0) != 0)
                            return; // the server is gone
                        std::lock_guard<std::mutex> lock (mutex);
                        // The prefix and its line break take 7 characters, so the number starts at
                        // index 7.
                        acknowledged.push_back (std::stoll (reply.body.substr (7)));
                        if (acknowledged.size() >= acknowledgementsBeforeKill)
                            enough.notify_one();
                    }
                });
        }
        {
            std::unique_lock<std::mutex> lock (mutex);
            enough.wait (lock, [&] { return acknowledged.size() >= acknowledgementsBeforeKill; });
            // Killed with requests still in flight. A thread already holding its reply records it
            // once the lock is free, so the list can grow past 200.
            server.kill (SIGKILL);
        }
        const int status = server.wait();
        for (auto& thread : threads)
            thread.join();
        // An ordinary exit would have given the server time to finish its writes and would prove
        // nothing here.
        ASSERT_TRUE (WIFSIGNALED (status));
    }

    if (GetParam() == "sqlite")
        EXPECT_EQ (SqliteIntegrity ((std::filesystem::path (dataDirectory()) / SqliteStorage::fileName).string()),
                   "ok");

    // The restarted server finds every acknowledged Tri.
    ServerProcess restarted (storageArguments());
    const auto stats = post (restarted.port(), "GetTriStats.php", { { "username", "durable" } }).body;
    ASSERT_EQ (stats.rfind ("succesTri\nCreated: ", 0), 0u) << stats;
    // At least, not exactly: an upload may have been stored although the kill cut off its reply.
    EXPECT_GE (std::stoul (stats.substr (std::string ("succesTri\nCreated: ").size())), acknowledged.size());
    ASSERT_EQ (post (restarted.port(), "LogIn.php",
                     { { "username", "durable" }, { "password", "secret99" }, { "deviceid", "d" } })
                   .body,
               "succes");
    for (const long long id : acknowledged)
    {
        const auto guess = post (restarted.port(), "TakeAGuess.php",
                                 { { "username", "durable" },
                                   { "answer", "apple" },
                                   { "tri", std::to_string (id) },
                                   { "timespent", "1" },
                                   { "hints", "0" },
                                   { "tries", "0" } });
        // A right answer shows that the Tri is there and still tied to the subject it was uploaded
        // with.
        ASSERT_EQ (guess.body, "succes\n1") << "Tri " << id << " was acknowledged but is gone";
    }
}

PRISMARA_ON_BOTH_BACKENDS (DurabilityTest);

} // namespace
} // namespace prismara::test
