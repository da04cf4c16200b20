// Statistics count each player's Tri as solved by them once, and never the maker's own answers.
#include "BackendNames.h"
#include "GameFixture.h"

namespace prismara::test
{
namespace
{

// Each test starts with a maker who owns one Tri, then reads the effect of its answers through the
// two statistics pages, which show only what the server counted.
class HonestStatsTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the requests below would still be sent.
        if (IsSkipped())
            return;
        createAndLogIn ("maker");
        const auto chosen = subject();
        word = chosen.second;
        triId = upload ("maker", chosen.first);
    }

    // The form asks for neither closeness nor points, so a judged answer gets just two lines,
    // ending in 1 when right and 0 when wrong.
    std::string guess (const std::string& name, const std::string& answer, const std::string& seconds)
    {
        return post ("TakeAGuess.php", { { "username", name },
                                         { "answer", answer },
                                         { "tri", std::to_string (triId) },
                                         { "timespent", seconds },
                                         { "hints", "0" },
                                         { "tries", "0" } })
            .body;
    }

    std::string triStats() { return post ("GetTriStats.php", { { "username", "maker" } }).body; }
    std::string guessStats (const std::string& name)
    {
        return post ("GetGuessStats.php", { { "username", name } }).body;
    }

    std::string word;
    long long triId = 0;
};

TEST_P (HonestStatsTest, TheSameCorrectAnswerSentThreeTimesCountsOnce)
{
    createAndLogIn ("guesser");
    for (const char* seconds : { "20", "40", "60" })
        EXPECT_EQ (guess ("guesser", word, seconds), "succes\n1");
    // Only the first solve, at 20 s, enters the average; counting all three would give 40 s. At
    // difficulty 50 the maker earns 50 / 4 = 12, the guesser 50 + 50 - 20 / 10 = 98.
    EXPECT_EQ (triStats(), "succesTri\nCreated: 1\nSolved: 1\nAvg Time: 20 s\nPoints: 12");
    EXPECT_EQ (guessStats ("guesser"), "succesGuesses\nSolved: 1\nAvg Time: 20 s\nPoints: 98");
}

TEST_P (HonestStatsTest, EachOtherPlayersSolveCounts)
{
    createAndLogIn ("first");
    EXPECT_EQ (guess ("first", word, "10"), "succes\n1");
    createAndLogIn ("second");
    EXPECT_EQ (guess ("second", "wrong", "5"), "succes\n0");
    EXPECT_EQ (guess ("second", word, "30"), "succes\n1");
    // The average is (10 + 30) / 2 = 20 s, so the 5 s of the wrong answer is left out. The maker's
    // 20 points are 12 for the first solve and 34 / 4 = 8 for the second, made at difficulty 34.
    EXPECT_EQ (triStats(), "succesTri\nCreated: 1\nSolved: 2\nAvg Time: 20 s\nPoints: 20");
    // 50 + 34 - 5 for the wrong try - 30 / 10 = 76.
    EXPECT_EQ (guessStats ("second"), "succesGuesses\nSolved: 1\nAvg Time: 30 s\nPoints: 76");
}

TEST_P (HonestStatsTest, TheMakersAnswersToTheirOwnTriAreJudgedButNotCounted)
{
    EXPECT_EQ (guess ("maker", word, "3"), "succes\n1");
    EXPECT_EQ (triStats(), "succesTri\nCreated: 1\nSolved: 0\nAvg Time: n/a\nPoints: 0");
    EXPECT_EQ (guessStats ("maker"), "succesGuesses\nSolved: 0\nAvg Time: n/a\nPoints: 0");
}

PRISMARA_ON_BOTH_BACKENDS (HonestStatsTest);

} // namespace
} // namespace prismara::test
