// Hints, close answers, giving up and points over HTTP, on both storages.
#include "BackendNames.h"
#include "GameFixture.h"

namespace prismara::test
{
namespace
{

class GuessHelpTest : public GameFixture
{
protected:
    Reply hint (const std::string& name, long long triId)
    {
        return post ("GetHint.php", { { "username", name }, { "tri", std::to_string (triId) } });
    }

    Reply giveUp (const std::string& name, long long triId)
    {
        return post ("GiveUp.php", { { "username", name }, { "tri", std::to_string (triId) } });
    }

    // An answer with the optional fields given. The form's hint and try counts are 0 whatever
    // happened: the server keeps its own.
    Reply answerAsking (const std::string& name, long long triId, const std::string& text, const Fields& asked,
                        const std::string& seconds = "5")
    {
        Fields form{ { "username", name },     { "answer", text }, { "tri", std::to_string (triId) },
                     { "timespent", seconds }, { "hints", "0" },   { "tries", "0" } };
        form.insert (form.end(), asked.begin(), asked.end());
        return post ("TakeAGuess.php", form);
    }

    // An answer from a client that asks whether a wrong answer was close.
    Reply answer (const std::string& name, long long triId, const std::string& text, const std::string& seconds = "5")
    {
        return answerAsking (name, triId, text, { { "close", "1" } }, seconds);
    }

    // The points on the last line of the player's guess statistics.
    std::string statsPoints (const std::string& name)
    {
        const auto stats = guessStats (name);
        return stats.substr (stats.rfind (' ') + 1);
    }

    std::string guessStats (const std::string& name)
    {
        return post ("GetGuessStats.php", { { "username", name } }).body;
    }
};

TEST_P (GuessHelpTest, HintsComeFromTheServerAndCostPointsAsItCountedThem)
{
    createAndLogIn ("maker");
    const auto triId = upload ("maker", shippedSubjectId ("lighthouse"));
    createAndLogIn ("amy");
    EXPECT_EQ (hint ("amy", triId).body, "succes\n1\n_ _ _ _ _ _ _ _ _ _");
    EXPECT_EQ (hint ("amy", triId).body, "succes\n2\nl _ _ _ _ _ _ _ _ _");
    EXPECT_EQ (hint ("amy", triId).body, "succes\n3\nl i _ _ _ _ _ _ _ _");

    const auto own = hint ("maker", triId);
    EXPECT_EQ (own.status, 400);
    EXPECT_EQ (own.body, "You made this Tri, so there are no hints for you");
    const auto stranger = hint ("nobody", triId);
    EXPECT_EQ (stranger.status, 403);
    EXPECT_EQ (stranger.body, "You are not logged in, please log in again");
    EXPECT_EQ (hint ("amy", triId + 100).status, 404);

    EXPECT_EQ (answer ("amy", triId, "lighthous").body, "succes\n0\n1");
    EXPECT_EQ (answer ("amy", triId, "lamp").body, "succes\n0\n0");
    EXPECT_EQ (answer ("amy", triId, "Lighthouse", "25").body, "succes\n1\n0");
    // Before the solve the Tri had one guesser, who had not solved it, with two wrong answers:
    // difficulty 0.6 * 2/3 + 0.2 * 2/5 + 0.2 = 68. Amy: 50 + 68 - 2 tries * 5 - 3 hints * 10
    // - 25 s / 10 = 76; the maker, 68 / 4 = 17.
    EXPECT_EQ (guessStats ("amy"), "succesGuesses\nSolved: 1\nAvg Time: 25 s\nPoints: 76");
    EXPECT_EQ (post ("GetTriStats.php", { { "username", "maker" } }).body,
               "succesTri\nCreated: 1\nSolved: 1\nAvg Time: 25 s\nPoints: 17");
    // Solving again earns nothing.
    EXPECT_EQ (answer ("amy", triId, "lighthouse").body, "succes\n1\n0");
    EXPECT_EQ (guessStats ("amy"), "succesGuesses\nSolved: 1\nAvg Time: 25 s\nPoints: 76");

    EXPECT_EQ (runOnDatabase ("SELECT hints FROM tri_help WHERE guesser = 'amy'"), 3);
    EXPECT_EQ (runOnDatabase ("SELECT count(*) FROM attempts WHERE close_answer"), 1);
}

// Only a client that asks learns what a solve earned; the reply any other client gets is the
// one it always got.
TEST_P (GuessHelpTest, TheReplyTellsWhatASolveEarnedOnlyWhenAsked)
{
    createAndLogIn ("maker");
    const auto triId = upload ("maker", shippedSubjectId ("lighthouse"));

    const Fields close{ { "close", "1" } }, points{ { "points", "1" } }, both{ { "close", "1" }, { "points", "1" } };
    struct Case
    {
        const char* solver;
        Fields asked;
        const char* wrongReply;
        // The reply to the solve before the points, which follow only when they were asked for.
        const char* solvedReply;
        bool withPoints;
    };
    const std::vector<Case> cases{ { "ann", {}, "succes\n0", "succes\n1", false },
                                   { "bob", close, "succes\n0\n0", "succes\n1\n0", false },
                                   { "cid", points, "succes\n0\n0\n0", "succes\n1\n0\n", true },
                                   { "dan", both, "succes\n0\n0\n0", "succes\n1\n0\n", true },
                                   { "eve", { { "points", "0" } }, "succes\n0", "succes\n1", false } };
    for (const auto& c : cases)
    {
        createAndLogIn (c.solver);
        // A wrong answer first, which earns nothing and costs the solve 5 points.
        EXPECT_EQ (answerAsking (c.solver, triId, "lamp", c.asked).body, c.wrongReply) << c.solver;
        const auto reply = answerAsking (c.solver, triId, "Lighthouse", c.asked).body;
        const auto earned = statsPoints (c.solver);
        EXPECT_NE (earned, "0") << c.solver << " scored";
        EXPECT_EQ (reply, c.solvedReply + (c.withPoints ? earned : "")) << c.solver;
    }

    // Solves that earn nothing say so: a second solve, one's own Tri, and a subject the
    // player knows from another Tri.
    createAndLogIn ("other");
    const auto sameSubject = upload ("other", shippedSubjectId ("lighthouse"));
    const std::vector<std::pair<std::string, long long>> earnNothing{ { "dan", triId },
                                                                      { "maker", triId },
                                                                      { "dan", sameSubject } };
    for (const auto& [name, tri] : earnNothing)
        EXPECT_EQ (answerAsking (name, tri, "lighthouse", both).body, "succes\n1\n0\n0") << name << " " << tri;
}

TEST_P (GuessHelpTest, HintsStopOneLetterShortOfTheWord)
{
    createAndLogIn ("maker");
    const auto triId = upload ("maker", shippedSubjectId ("lemon"));
    createAndLogIn ("amy");
    for (int i = 0; i < 4; ++i)
        hint ("amy", triId);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (hint ("amy", triId).body, "succes\n5\nl e m o _");
}

TEST_P (GuessHelpTest, GivingUpShowsTheSubjectCountsAsAMissAndEndsTheChanceToSolve)
{
    createAndLogIn ("maker");
    const auto triId = upload ("maker", shippedSubjectId ("lemon"));
    createAndLogIn ("bob");
    EXPECT_EQ (giveUp ("bob", triId).body, "succes\nlemon");
    const auto late = answer ("bob", triId, "lemon");
    EXPECT_EQ (late.status, 409);
    EXPECT_EQ (late.body, "You gave up on this Tri, so you cannot solve it any more");
    EXPECT_EQ (giveUp ("bob", triId).body, "succes\nlemon");
    EXPECT_EQ (guessStats ("bob"), "succesGuesses\nSolved: 0\nGiven up: 1\nAvg Time: n/a\nPoints: 0");
    // One guesser who did not solve it: 0.6 * 2/3 + 0.2 * 0 + 0.2 = 60.
    const auto gallery = server->get ("gallery").body;
    EXPECT_NE (gallery.find ("not solved yet, difficulty 60 of 100"), std::string::npos) << gallery;

    // The maker knows the subject; giving up on one's own Tri counts for nothing.
    EXPECT_EQ (giveUp ("maker", triId).body, "succes\nlemon");
    EXPECT_EQ (guessStats ("maker"), "succesGuesses\nSolved: 0\nAvg Time: n/a\nPoints: 0");

    createAndLogIn ("carl");
    EXPECT_EQ (answer ("carl", triId, "lemon").body, "succes\n1\n0");
    EXPECT_EQ (guessStats ("carl"), "succesGuesses\nSolved: 1\nAvg Time: 5 s\nPoints: 110");
    // Someone who solved it cannot give up on it afterwards.
    EXPECT_EQ (giveUp ("carl", triId).body, "succes\nlemon");
    EXPECT_EQ (guessStats ("carl"), "succesGuesses\nSolved: 1\nAvg Time: 5 s\nPoints: 110");
    EXPECT_EQ (runOnDatabase ("SELECT count(*) FROM tri_help WHERE gave_up"), 1);
}

TEST_P (GuessHelpTest, HintsAndGivingUpCountAgainstTheAnswerLimit)
{
    auto settings = TestServer::defaultSettings();
    settings.limits.answersPerPlayerAndTri = 3;
    server.reset();
    server = std::make_unique<TestServer> (GetParam(), dataDirectory(), settings);
    createAndLogIn ("maker");
    const auto triId = upload ("maker", shippedSubjectId ("lemon"));
    createAndLogIn ("bot");
    EXPECT_EQ (hint ("bot", triId).status, 200);
    EXPECT_EQ (answer ("bot", triId, "melon").body, "succes\n0\n0");
    EXPECT_EQ (hint ("bot", triId).status, 200);
    const std::string wait = "You have used up your answers to this Tri for this hour, please try another Tri and "
                             "come back to this one later";
    for (const auto& refused : { hint ("bot", triId), giveUp ("bot", triId), answer ("bot", triId, "lemon") })
    {
        EXPECT_EQ (refused.status, 429);
        EXPECT_EQ (refused.body, wait);
    }
    EXPECT_EQ (runOnDatabase ("SELECT hints FROM tri_help WHERE guesser = 'bot'"), 2);
    EXPECT_EQ (runOnDatabase ("SELECT count(*) FROM tri_help WHERE gave_up"), 0);
}

PRISMARA_ON_BOTH_BACKENDS (GuessHelpTest);

} // namespace
} // namespace prismara::test
