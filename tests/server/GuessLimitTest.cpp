// Answers to one Tri are limited per player, so nobody can try a dictionary on it.
#include "BackendNames.h"
#include "GameFixture.h"

namespace prismara::test
{
namespace
{

class GuessLimitTest : public GameFixture
{
protected:
    Reply guess (const std::string& name, long long triId, const std::string& answer)
    {
        return post ("TakeAGuess.php", { { "username", name },
                                         { "answer", answer },
                                         { "tri", std::to_string (triId) },
                                         { "timespent", "5" },
                                         { "hints", "0" },
                                         { "tries", "0" } });
    }
};

TEST_P (GuessLimitTest, AnswersPastTheLimitAreRefusedWithAWait)
{
    auto settings = TestServer::defaultSettings();
    settings.answersPerTriPerMinute = 3;
    server.reset();
    server = std::make_unique<TestServer> (GetParam(), dataDirectory(), settings);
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
    EXPECT_EQ (refused.body, "You have answered this Tri very often, please wait a minute and try again");
    // The refused answer was not judged: the bot has solved nothing.
    EXPECT_EQ (post ("GetGuessStats.php", { { "username", "bot" } }).body,
               "succesGuesses\nSolved: 0\nAvg Time: n/a\nPoints: 0");
    EXPECT_EQ (guess ("bot", second, word).body, "succes\n1");
    EXPECT_EQ (guess ("amy", first, word).body, "succes\n1");
}

PRISMARA_ON_BOTH_BACKENDS (GuessLimitTest);

} // namespace
} // namespace prismara::test
