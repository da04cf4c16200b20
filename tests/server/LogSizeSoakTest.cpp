// A shortened soak: uploads and guesses beside a steady stream of statistics and Tri reads,
// against the real server on SQLite. Readers must not keep the write-ahead log from being
// written back, so it stays near its limit however long the load lasts.
#include "ServerProcess.h"
#include "TestServer.h"
#include "storage/SqliteStorage.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace prismara::test
{
namespace
{

std::uintmax_t SizeOrZero (const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size (file, error);
    return error ? 0 : size;
}

TEST (LogSizeSoakTest, TheWriteAheadLogStaysNearItsLimitUnderMixedLoad)
{
    constexpr int logLimitMegabytes = 1;
    constexpr int roundsPerThread = 300;
    const auto dataDirectory = TestRoot() / "log-size-soak";
    const auto logFile = dataDirectory / (std::string (SqliteStorage::fileName) + "-wal");
    std::filesystem::remove_all (dataDirectory);
    // One player answers the same Tri hundreds of times a minute: lift the answer limits.
    ServerProcess server ({ "--data", dataDirectory.string(), "--wal-limit", std::to_string (logLimitMegabytes),
                            "--answers-per-hour", "1000000000", "--network-answers-per-hour", "1000000000" });

    httplib::Client setUp ("127.0.0.1", server.port());
    const auto form = "application/x-www-form-urlencoded";
    ASSERT_EQ (setUp.Post ("/CreateUser.php", "username=soak&password=secret99", form)->body, "succes");
    // A second player on the address, so the maker's own Tris are handed out too.
    ASSERT_EQ (setUp.Post ("/CreateUser.php", "username=reader&password=secret99", form)->body, "succes");
    const auto firstTri = setUp.Post ("/UploadTri.php",
                                      "username=soak&answer=1&data=" + httplib::detail::encode_query_param (
                                                                           "[1,[0.25,0.5,0.75,0.5,0.5,1,255,128,0]]"),
                                      form);
    ASSERT_EQ (firstTri->body.rfind ("succes\n", 0), 0u) << firstTri->body;
    const std::string triId = firstTri->body.substr (7);

    const std::vector<std::pair<std::string, std::string>> requests = {
        { "/UploadTri.php",
          "username=soak&answer=1&data=%5B1%2C%5B0.25%2C0.5%2C0.75%2C0.5%2C0.5%2C1%2C255%2C128%2C0%5D%5D" },
        { "/TakeAGuess.php", "username=soak&answer=x&tri=" + triId + "&timespent=3&hints=0&tries=0" },
        { "/GetTriStats.php", "username=soak" },
        { "/GetSomethingToGuess.php", "" },
    };
    std::atomic<std::uintmax_t> largestLog{ 0 };
    std::atomic<int> failures{ 0 };
    std::mutex failureMutex;
    std::string firstFailure;
    std::vector<std::thread> threads;
    for (const auto& [script, body] : requests)
        threads.emplace_back (
            [&, script = script, body = body]
            {
                httplib::Client client ("127.0.0.1", server.port());
                client.set_keep_alive (true);
                // The soak checks the log's size, not how fast a loaded machine answers.
                client.set_read_timeout (60, 0);
                for (int round = 0; round < roundsPerThread; ++round)
                {
                    // Each upload a Tri of its own, as the current client sends them.
                    const auto sent = script == "/UploadTri.php" ? body + "&uploadid=" + std::to_string (round) : body;
                    const auto reply = client.Post (script.c_str(), sent, form);
                    if (! reply || reply->body.rfind ("succes", 0) != 0)
                    {
                        std::lock_guard<std::mutex> lock (failureMutex);
                        if (failures++ == 0)
                            firstFailure = script + ": " +
                                           (reply ? std::to_string (reply->status) + " " + reply->body
                                                  : httplib::to_string (reply.error()));
                    }
                    const auto size = SizeOrZero (logFile);
                    auto seen = largestLog.load();
                    while (size > seen && ! largestLog.compare_exchange_weak (seen, size))
                    {
                    }
                }
            });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0) << "first: " << firstFailure;
    // The limit, plus what the commits between two checks may add.
    EXPECT_LE (largestLog.load(), std::uintmax_t{ 2 * logLimitMegabytes } << 20);
    const auto stats = setUp.Post ("/GetTriStats.php", "username=soak", form);
    EXPECT_EQ (stats->body.rfind ("succesTri\nCreated: " + std::to_string (roundsPerThread + 1) + "\n", 0), 0u)
        << stats->body;
}

} // namespace
} // namespace prismara::test
