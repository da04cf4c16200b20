// Many players at once: every acknowledged upload and guess is counted, none is lost.
#include "BackendNames.h"
#include "GameFixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace prismara::test
{
namespace
{

// Several threads send uploads and guesses to one server and count the replies that report
// success; the statistics read afterwards must agree with those counts. Points depend on timing,
// so they are checked against a range.
class ConcurrencyTest : public GameFixture
{
protected:
    // Statistics are the text without points, then the points within the range.
    static void expectStatisticsWithPoints (const std::string& reply, const std::string& withoutPoints,
                                            long long fewest, long long most)
    {
        const auto pointsLine = withoutPoints + "\nPoints: ";
        // The text must match before the rest is read as a number: the assertion returns here on a
        // mismatch, so stoll is not given some other part of the reply.
        ASSERT_EQ (reply.substr (0, pointsLine.size()), pointsLine) << reply;
        const auto points = std::stoll (reply.substr (pointsLine.size()));
        EXPECT_GE (points, fewest) << reply;
        EXPECT_LE (points, most) << reply;
    }
};

TEST_P (ConcurrencyTest, ConcurrentUploadsAndGuessesLoseNothing)
{
    constexpr int players = 8;
    constexpr int roundsPerPlayer = 25;
    for (int p = 0; p < players; ++p)
        createAndLogIn ("player" + std::to_string (p));
    // All players guess this one Tri, and its word is the right answer. It is uploaded before the
    // threads start, so player0 ends up with one Tri more than the others.
    const auto [subjectId, word] = subject();
    const auto firstTri = upload ("player0", subjectId);

    std::atomic<int> acknowledgedUploads{ 0 };
    std::atomic<int> acknowledgedSolves{ 0 };
    std::vector<std::thread> threads;
    for (int p = 0; p < players; ++p)
    {
        // p is copied because the loop goes on changing it. The two names from the structured
        // binding get copies of their own, as C++17 does not let a lambda capture them directly.
        // The rest is used by reference and outlives the threads, which are joined below.
        threads.emplace_back (
            [&, p, subjectId = subjectId, word = word]
            {
                const std::string name = "player" + std::to_string (p);
                for (int round = 0; round < roundsPerPlayer; ++round)
                {
                    // The data is the same each time, but the round number gives each of a
                    // player's uploads an id of its own.
                    const auto uploaded = server->post ("UploadTri.php", { { "username", name },
                                                                           { "answer", std::to_string (subjectId) },
                                                                           { "data", smallTri() },
                                                                           { "uploadid", std::to_string (round) } });
                    if (uploaded.body.rfind ("succes\n", 0) == 0)
                        ++acknowledgedUploads;
                    // The same right answer is sent in each round. The reply is "succes\n1" every
                    // time, also for player0, although repeats and the maker's own answers do not
                    // count in the statistics.
                    const auto guessed = server->post ("TakeAGuess.php", { { "username", name },
                                                                           { "answer", word },
                                                                           { "tri", std::to_string (firstTri) },
                                                                           { "timespent", "7" },
                                                                           { "hints", "0" },
                                                                           { "tries", "0" } });
                    if (guessed.body == "succes\n1")
                        ++acknowledgedSolves;
                }
            });
    }
    for (auto& thread : threads)
        thread.join();

    // 8 players with 25 rounds make 200 of each; a lower count means that a request was refused or
    // failed.
    EXPECT_EQ (acknowledgedUploads.load(), players * roundsPerPlayer);
    EXPECT_EQ (acknowledgedSolves.load(), players * roundsPerPlayer);
    for (int p = 0; p < players; ++p)
    {
        const std::string name = "player" + std::to_string (p);
        const int created = roundsPerPlayer + (p == 0 ? 1 : 0);
        // Every other player solved player0's Tri, each counted once; player0's own answers
        // count for nothing.
        const std::string solved = p == 0 ? std::to_string (players - 1) : "0";
        // The points depend on the order in which the solves came in; each solve earns a guesser
        // 10 to 150 and the maker 1 to 25.
        const auto solves = p == 0 ? players - 1 : 1;
        // player0 has 26 Tris and 7 solves, so 7 to 175 points. The average is exactly 7 s because
        // each guess reports that time. The others have 25 unsolved Tris and no points.
        expectStatisticsWithPoints (post ("GetTriStats.php", { { "username", name } }).body,
                                    "succesTri\nCreated: " + std::to_string (created) + "\nSolved: " + solved +
                                        (p == 0 ? "\nAvg Time: 7 s" : "\nAvg Time: n/a"),
                                    p == 0 ? solves : 0, p == 0 ? 25 * solves : 0);
        expectStatisticsWithPoints (post ("GetGuessStats.php", { { "username", name } }).body,
                                    p == 0 ? "succesGuesses\nSolved: 0\nAvg Time: n/a"
                                           : "succesGuesses\nSolved: 1\nAvg Time: 7 s",
                                    p == 0 ? 0 : 10, p == 0 ? 0 : 150);
    }
}

PRISMARA_ON_BOTH_BACKENDS (ConcurrencyTest);

} // namespace
} // namespace prismara::test
