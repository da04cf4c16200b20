// Answers to one Tri are limited per player and per network, so nobody can try a dictionary
// on it, and answers that are refused anyway leave nothing behind.
#include "BackendNames.h"
#include "GameFixture.h"

#include "storage/MemoryLimitBook.h"

#include <pqxx/pqxx>

namespace prismara::test
{
namespace
{

class GuessLimitTest : public GameFixture
{
protected:
    void startWith (int perPlayer, int perNetwork)
    {
        auto settings = TestServer::defaultSettings();
        settings.limits.answersPerPlayerAndTri = perPlayer;
        settings.limits.answersPerNetworkAndTri = perNetwork;
        server.reset();
        server = std::make_unique<TestServer> (GetParam(), dataDirectory(), settings);
    }

    Reply guessFrom (const std::string& address, const std::string& name, long long triId, const std::string& answer)
    {
        return server->postFrom (address, "TakeAGuess.php",
                                 { { "username", name },
                                   { "answer", answer },
                                   { "tri", std::to_string (triId) },
                                   { "timespent", "5" },
                                   { "hints", "0" },
                                   { "tries", "0" } });
    }

    Reply guess (const std::string& name, long long triId, const std::string& answer)
    {
        return guessFrom ("127.0.0.1", name, triId, answer);
    }

    void createFrom (const std::string& address, const std::string& name)
    {
        ASSERT_EQ (
            server->postFrom (address, "CreateUser.php", { { "username", name }, { "password", "secret99" } }).body,
            "succes");
    }

    // Counts in force in the limit book, on either backend.
    std::int64_t countsHeld()
    {
        if (GetParam() == "sqlite")
            return static_cast<std::int64_t> (dynamic_cast<MemoryLimitBook&> (server->limitBook()).size());
        pqxx::connection connection (TestPostgresUrl());
        pqxx::nontransaction read (connection);
        return read.exec ("SELECT count(*) FROM limit_counts WHERE count > 0")[0][0].as<std::int64_t>();
    }

    const std::string usedUpByPlayer = "You have used up your answers to this Tri for this hour, please try another "
                                       "Tri and come back to this one later";
    const std::string usedUpByNetwork = "Players on your network have used up the answers to this Tri for this hour, "
                                        "please try another Tri and come back to this one later";
};

TEST_P (GuessLimitTest, APlayersAnswersPastTheLimitAreRefusedWithASentence)
{
    startWith (3, 100);
    createAndLogIn ("maker");
    const auto [subjectId, word] = subject();
    const auto first = upload ("maker", subjectId);
    const auto second = upload ("maker", subjectId);
    createAndLogIn ("bot");
    createAndLogIn ("amy");
    for (const char* answer : { "apple", "banana", "cherry" })
        EXPECT_EQ (guess ("bot", first, answer).body, "succes\n0") << answer;
    const auto refused = guess ("bot", first, word);
    EXPECT_EQ (refused.status, 429);
    EXPECT_EQ (refused.body, usedUpByPlayer);
    // The refused answer was not judged: the bot has solved nothing.
    EXPECT_EQ (post ("GetGuessStats.php", { { "username", "bot" } }).body,
               "succesGuesses\nSolved: 0\nAvg Time: n/a\nPoints: 0");
    EXPECT_EQ (guess ("bot", second, word).body, "succes\n1");
    EXPECT_EQ (guess ("amy", first, word).body, "succes\n1");
}

// One network under many names, the guest's among them, gets no more answers to a Tri than
// the limit; another network is not held back.
TEST_P (GuessLimitTest, NewAccountsOnOneNetworkBuyNoAnswers)
{
    startWith (3, 5);
    createAndLogIn ("maker");
    const auto tri = upload ("maker", subject().first);
    int accepted = 0;
    for (int i = 0; i < 4; ++i)
    {
        const auto address = "127.0.0." + std::to_string (10 + i);
        const auto name = "bot" + std::to_string (i);
        createFrom (address, name);
        for (int j = 0; j < 3; ++j)
            accepted += guessFrom (address, name, tri, "wrong").status == 200;
    }
    ASSERT_EQ (server
                   ->postFrom ("127.0.0.20", "LogIn.php",
                               { { "username", "Anonymous" }, { "password", "417" }, { "deviceid", "d" } })
                   .body,
               "succes");
    const auto guest = guessFrom ("127.0.0.20", "Anonymous", tri, "wrong");
    EXPECT_EQ (accepted, 5);
    EXPECT_EQ (guest.status, 429);
    EXPECT_EQ (guest.body, usedUpByNetwork);
    createFrom ("127.0.1.10", "elsewhere");
    EXPECT_EQ (guessFrom ("127.0.1.10", "elsewhere", tri, "wrong").body, "succes\n0");
}

// Made-up names and Tris are refused before anything is counted, so a flood of them neither
// fills the limit book nor uses up anyone's answers.
TEST_P (GuessLimitTest, AnswersRefusedAnywayLeaveNothingBehind)
{
    startWith (3, 3);
    createAndLogIn ("maker");
    const auto [subjectId, word] = subject();
    const auto tri = upload ("maker", subjectId);
    createAndLogIn ("amy");
    const auto heldBefore = countsHeld();
    // Hints and giving up tell of the subject like answers, and are refused alike.
    const std::string help[] = { "GetHint.php", "GiveUp.php" };
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ (guess ("ghost" + std::to_string (i), tri, "wrong").status, 403) << i;
        EXPECT_EQ (guess ("amy", 1000000 + i, "wrong").status, 404) << i;
        const auto& script = help[i % 2];
        EXPECT_EQ (
            server->post (script, { { "username", "ghost" + std::to_string (i) }, { "tri", std::to_string (tri) } })
                .status,
            403)
            << script << " " << i;
        EXPECT_EQ (server->post (script, { { "username", "amy" }, { "tri", std::to_string (1000000 + i) } }).status,
                   404)
            << script << " " << i;
    }
    EXPECT_EQ (countsHeld(), heldBefore);
    EXPECT_EQ (guess ("amy", tri, "wrong").body, "succes\n0");
    EXPECT_EQ (server->post ("GiveUp.php", { { "username", "amy" }, { "tri", std::to_string (tri) } }).status, 200);
    // A right answer to a Tri given up is refused before it counts.
    EXPECT_EQ (guess ("amy", tri, word).status, 409);
    EXPECT_EQ (guess ("amy", tri, "wrong").body, "succes\n0");
    EXPECT_EQ (guess ("amy", tri, "wrong").status, 429);
}

PRISMARA_ON_BOTH_BACKENDS (GuessLimitTest);

} // namespace
} // namespace prismara::test
