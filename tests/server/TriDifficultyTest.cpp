// What a Tri's difficulty is learned from, and how it reads.
#include "BackendNames.h"
#include "BackendTest.h"
#include "game/TriDifficulty.h"

namespace prismara::test
{
namespace
{

struct DifficultyCase
{
    // Describes the case and is printed when it fails.
    const char* tri;
    // In the order guessers, solves, wrong answers, seconds of all solves together: { 4, 2, 4, 240
    // } is two solves in 240 s, or 120 s each.
    TriCounts counts;
    int difficulty;
};

TEST (TriDifficultyTest, ReadsFromSolveShareWrongAnswersAndTime)
{
    // A Tri without answers reads 50, the middle. One quick solver moves it to 21, while ten move
    // it to 5.
    const DifficultyCase cases[] = {
        { "nobody has answered yet", { 0, 0, 0, 0 }, 50 },
        { "ten guessers, all solved in 2 s, nothing wrong", { 10, 10, 0, 20 }, 5 },
        { "ten guessers, none solved, 5 wrong answers each", { 10, 0, 50, 0 }, 95 },
        { "half solved after a wrong answer each, 2 minutes a solve", { 4, 2, 4, 240 }, 54 },
        { "one guesser who solved it at once", { 1, 1, 0, 5 }, 21 },
    };
    for (const auto& example : cases)
        EXPECT_EQ (TriDifficulty::of (example.counts), example.difficulty) << example.tri;
}

TEST (TriDifficultyTest, MoreWrongAnswersOrSlowerSolvesMakeATriHarder)
{
    // Each variant changes a single count of the base, so each comparison shows the direction of
    // that count alone.
    const TriCounts base{ 6, 3, 3, 90 };
    auto moreWrong = base;
    moreWrong.wrongAnswers = 12;
    auto slower = base;
    slower.solveSeconds = 300;
    auto moreSolved = base;
    moreSolved.solves = 6;
    EXPECT_GT (TriDifficulty::of (moreWrong), TriDifficulty::of (base));
    EXPECT_GT (TriDifficulty::of (slower), TriDifficulty::of (base));
    EXPECT_LT (TriDifficulty::of (moreSolved), TriDifficulty::of (base));
}

// Works on the storage directly, without a server, so the counts come straight from recorded
// attempts.
class TriCountsTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        storage = freshStorage();
        // A Tri needs a subject and a maker, so the subject and the players are stored before it
        // is added.
        storage->tris().addMissingSubjects ({ "apple" });
        for (const char* name : { "maker", "amy", "bob" })
        {
            storage->accounts().putUser (name, "hash");
            storage->accounts().openSession ({ name, "d", "10.0.0.1" }, false);
        }
        triId = storage->tris().addTri ("maker", storage->tris().subjects().front().id, "[1]");
    }

    void TearDown() override
    {
        // Closes the storage before the base class tears down, the reverse of the order in SetUp.
        storage.reset();
        BackendTest::TearDown();
    }

    void answer (const std::string& guesser, bool correct, std::int64_t seconds)
    {
        const Attempt attempt{ triId, guesser, correct ? "apple" : "pear", correct, seconds, 0, 1 };
        // Each attempt must be recorded, also those after a solve and those of the maker. It is
        // therefore the counting that leaves them out, not a refusal to store them.
        ASSERT_EQ (Answer (*storage, attempt, "10.0.0.1", 0, {}).outcome, AttemptOutcome::recorded);
    }

    std::unique_ptr<Storage> storage;
    std::int64_t triId = 0;
};

TEST_P (TriCountsTest, CountGuessersTheirWrongAnswersBeforeSolvingAndTheirSolveTimes)
{
    answer ("amy", false, 5);
    answer ("amy", false, 10);
    answer ("amy", true, 30);
    // After solving it, neither answer changes what the Tri's difficulty is learned from.
    answer ("amy", false, 40);
    answer ("amy", true, 50);
    answer ("bob", false, 8);
    // Nor do the maker's own answers.
    answer ("maker", false, 1);
    answer ("maker", true, 2);

    const auto counts = storage->tris().triCounts (triId);
    ASSERT_TRUE (counts);
    // Amy and Bob are the two guessers. Amy's two wrong answers before her solve and Bob's one
    // make 3, and only the 30 s of her first right answer count as solve time.
    EXPECT_EQ (counts->guessers, 2);
    EXPECT_EQ (counts->solves, 1);
    EXPECT_EQ (counts->wrongAnswers, 3);
    EXPECT_EQ (counts->solveSeconds, 30);
    EXPECT_EQ (TriDifficulty::of (*counts), 41);
    // An id without a Tri gives no counts at all, which differs from a Tri whose counts are zero.
    EXPECT_FALSE (storage->tris().triCounts (triId + 1));
}

PRISMARA_ON_BOTH_BACKENDS (TriCountsTest);

} // namespace
} // namespace prismara::test
