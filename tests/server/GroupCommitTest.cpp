// Writes committed together: one failing write is refused alone, the others are kept,
// and each attempt is judged against its own guesser's session and quotas.
#include "BackendNames.h"
#include "BackendTest.h"
#include "storage/GroupCommitter.h"
#include "domain/StorageError.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace prismara::test
{
namespace
{

// What became of an attempt, as the tests count it.
std::string OutcomeOf (const AttemptRecording& recording)
{
    // A limited attempt carries the position of the quota that refused it, counted from 0, so
    // "limited by 1" means the second in its list. With no default case, compilers can warn when
    // an outcome is added but not handled here.
    switch (recording.outcome)
    {
    case AttemptOutcome::recorded:
        return "recorded";
    case AttemptOutcome::noSession:
        return "no session";
    case AttemptOutcome::noSuchTri:
        return "no Tri";
    case AttemptOutcome::limited:
        return "limited by " + std::to_string (recording.refusedQuota);
    case AttemptOutcome::gaveUp:
        return "gave up";
    }
    return "unknown";
}

// Each test begins with one subject, "apple", and one user, "real", and then writes from many
// threads at once, so that the storage has the chance to commit several writes together.
class GroupCommitTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        storage = freshStorage();
        storage->tris().addMissingSubjects ({ "apple" });
        storage->accounts().putUser ("real", "hash");
    }

    void TearDown() override
    {
        // Closed before the base class tears down the backend it is connected to.
        storage.reset();
        BackendTest::TearDown();
    }

    std::unique_ptr<Storage> storage;
};

// Four of the eight threads write valid Tris and four write refused ones, 80 of each, mixed in
// time. A batch that failed as a whole would lose valid writes or let a refused one pass as kept.
TEST_P (GroupCommitTest, AFailingWriteDoesNotSpoilTheOthersInItsBatch)
{
    const auto subjectId = storage->tris().subjects().front().id;
    constexpr int threads = 8;
    constexpr int writesPerThread = 20;
    std::atomic<int> refusedGhosts{ 0 };
    // Sized before the threads start, and each thread appends to its own list, so no lock is
    // needed.
    std::vector<std::vector<std::int64_t>> keptIds (threads);
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
    {
        writers.emplace_back (
            [&, t]
            {
                for (int i = 0; i < writesPerThread; ++i)
                {
                    // Every other thread writes Tris of a maker that does not exist, which
                    // the database's foreign key refuses.
                    if (t % 2 == 1)
                    {
                        try
                        {
                            storage->tris().addTri ("ghost", subjectId, "[1]");
                        }
                        catch (const StorageError&)
                        {
                            // The refusal must reach the very caller whose write failed, as an
                            // exception in its own thread.
                            ++refusedGhosts;
                        }
                    }
                    else
                    {
                        keptIds[t].push_back (storage->tris().addTri ("real", subjectId, "[1]"));
                    }
                }
            });
    }
    for (auto& writer : writers)
        writer.join();

    // 8 / 2 * 20 = 80 refusals, exactly one for each ghost write.
    EXPECT_EQ (refusedGhosts.load(), threads / 2 * writesPerThread);
    EXPECT_EQ (storage->scores().trisMadeBy ("real"), threads / 2 * writesPerThread);
    EXPECT_EQ (storage->scores().trisMadeBy ("ghost"), 0);
    // An id that was returned must belong to a stored Tri; if a batch were undone after its
    // callers had their ids, some would be missing here.
    for (const auto& ids : keptIds)
        for (const auto id : ids)
            EXPECT_TRUE (storage->tris().tri (id).has_value()) << id;
}

// Twelve threads send four kinds of attempt at the same time, each kind with one right outcome. If
// checks were mixed up within a batch, a thread would see the outcome of another kind.
TEST_P (GroupCommitTest, AttemptsCommittedTogetherAreEachCheckedAgainstTheirOwnSessionAndTri)
{
    // Made first, so it would come last among Tris solved equally often.
    storage->accounts().putUser ("maker", "hash");
    const auto unsolvedId = storage->tris().addTri ("maker", storage->tris().subjects().front().id, "[1]");
    const auto triId = storage->tris().addTri ("maker", storage->tris().subjects().front().id, "[1]");
    // The only session there is: this user from 10.0.0.1. The kinds below differ from it in one
    // point each.
    storage->accounts().openSession ({ "real", "device", "10.0.0.1" }, false);
    // Later than any session opened now, so with this as the earliest allowed time the session
    // counts as too old.
    const std::int64_t farFuture = 4'000'000'000;
    struct Kind
    {
        const char* address;
        std::int64_t notBefore;
        std::int64_t triId;
        const char* expected;
    };
    const Kind kinds[] = {
        { "10.0.0.1", 0, triId, "recorded" },
        { "10.0.0.2", 0, triId, "no session" },         // none from that address
        { "10.0.0.1", farFuture, triId, "no session" }, // the session is too old
        { "10.0.0.1", 0, triId + 1000, "no Tri" },      // no such Tri
    };
    constexpr int threadsPerKind = 3;
    constexpr int attemptsPerThread = 20;
    std::vector<std::map<std::string, int>> outcomes (std::size (kinds) * threadsPerKind);
    std::vector<std::thread> guessers;
    for (std::size_t t = 0; t < outcomes.size(); ++t)
    {
        guessers.emplace_back (
            [&, t]
            {
                // Threads 0, 4 and 8 send the first kind, 1, 5 and 9 the second, and so on, so
                // neighbouring threads differ in kind.
                const auto& kind = kinds[t % std::size (kinds)];
                for (int i = 0; i < attemptsPerThread; ++i)
                {
                    const Attempt attempt{ kind.triId, "real", "apple", true, 4, 0, 1 };
                    try
                    {
                        // The empty last argument means no quotas, so nothing here can be refused
                        // for coming too often.
                        ++outcomes[t][OutcomeOf (Answer (*storage, attempt, kind.address, kind.notBefore, {}))];
                    }
                    catch (const StorageError&)
                    {
                        // Counted under a name that no kind expects, so the comparison below fails
                        // and shows how many there were.
                        ++outcomes[t]["failed"];
                    }
                }
            });
    }
    for (auto& guesser : guessers)
        guesser.join();

    // Compares whole maps, so one attempt out of twenty with another outcome is enough to fail.
    for (std::size_t t = 0; t < outcomes.size(); ++t)
        EXPECT_EQ (outcomes[t],
                   (std::map<std::string, int>{ { kinds[t % std::size (kinds)].expected, attemptsPerThread } }))
            << "thread " << t;
    // However often it was answered, the Tri counts as solved by its guesser once.
    EXPECT_EQ (storage->scores().solvesBy ("real").solves.solved, 1);
    EXPECT_EQ (storage->scores().solvesOfTrisBy ("maker").solved, 1);
    const auto counts = storage->tris().triCounts (triId);
    ASSERT_TRUE (counts);
    // Sixty right answers were recorded for this Tri, yet they count as one guesser and one solve,
    // and the time stays at 4 seconds instead of adding up to 240.
    EXPECT_EQ (counts->guessers, 1);
    EXPECT_EQ (counts->solves, 1);
    EXPECT_EQ (counts->wrongAnswers, 0);
    EXPECT_EQ (counts->solveSeconds, 4);
    std::map<std::int64_t, std::int64_t> solvesById;
    for (const auto& candidate : storage->tris().guessCandidates (2, 0.0, ""))
        solvesById[candidate.id] = candidate.solves;
    // Collected in a map, so the order in which the candidates come does not matter here, just
    // that both Tris come with their right counts.
    EXPECT_EQ (solvesById, (std::map<std::int64_t, std::int64_t>{ { unsolvedId, 0 }, { triId, 1 } }));
}

// Attempts that arrive together take their quotas in turn, as one by one: exactly as many are
// recorded as a quota allows, and one refused anyway counts against nothing.
TEST_P (GroupCommitTest, AttemptsCommittedTogetherTakeTheirQuotasInTurn)
{
    storage->accounts().putUser ("maker", "hash");
    const auto triId = storage->tris().addTri ("maker", storage->tris().subjects().front().id, "[1]");
    storage->accounts().openSession ({ "real", "device", "10.0.0.1" }, false);
    constexpr std::int64_t hour = 3'600'000;
    // Read once and used for all attempts and for the checks at the end, so no quota can run out
    // of its hour while the test is going on.
    const auto now = LimitClockNow();
    struct Kind
    {
        const char* address;
        AttemptQuotas quotas;
    };
    // Each kind makes 30 attempts. The first meets its limit of 25 in the first quota, the second
    // its limit of 15 in the second quota, and the third has no session at its address.
    const Kind kinds[] = {
        { "10.0.0.1", { { { "player", 25, hour }, { "network", 1000, hour } }, now } },
        { "10.0.0.1", { { { "other player", 1000, hour }, { "other network", 15, hour } }, now } },
        { "10.0.0.2", { { { "no session", 1, hour } }, now } },
    };
    constexpr int threadsPerKind = 3;
    constexpr int attemptsPerThread = 10;
    // Per kind: how many were recorded, limited by the first or second quota, or had no session.
    std::vector<std::map<std::string, int>> outcomes (std::size (kinds));
    // Threads of the same kind add to the same map, so it needs a lock here.
    std::mutex outcomesMutex;
    std::vector<std::thread> guessers;
    for (std::size_t t = 0; t < std::size (kinds) * threadsPerKind; ++t)
        guessers.emplace_back (
            [&, t]
            {
                const auto k = t % std::size (kinds);
                for (int i = 0; i < attemptsPerThread; ++i)
                {
                    // Runs before the lock is taken, so the attempts can still arrive together;
                    // the lock covers the counting alone.
                    const auto outcome = OutcomeOf (Answer (*storage, { triId, "real", "pear", false, 4, 0, 1 },
                                                            kinds[k].address, 0, kinds[k].quotas));
                    std::lock_guard<std::mutex> lock (outcomesMutex);
                    ++outcomes[k][outcome];
                }
            });
    for (auto& guesser : guessers)
        guesser.join();

    // 30 - 25 = 5 attempts are refused by the quota at position 0.
    EXPECT_EQ (outcomes[0], (std::map<std::string, int>{ { "recorded", 25 }, { "limited by 0", 5 } }));
    EXPECT_EQ (outcomes[1], (std::map<std::string, int>{ { "recorded", 15 }, { "limited by 1", 15 } }));
    EXPECT_EQ (outcomes[2], (std::map<std::string, int>{ { "no session", 30 } }));
    const auto counts = storage->tris().triCounts (triId);
    ASSERT_TRUE (counts);
    // 25 + 15 recorded attempts. Unlike repeated solves, each repeated wrong answer counts.
    EXPECT_EQ (counts->wrongAnswers, 40);
    // An empty result means taken. The limit is 1, so this succeeds only if the 30 attempts
    // without a session used up nothing.
    EXPECT_EQ (storage->limits().take ({ { "no session", 1, hour } }, now), std::nullopt);
    // With the limit raised to 26, one more fits after 25 and the next is refused. Had the refused
    // attempts counted, this first take would fail; had fewer than 25 counted, the second would
    // succeed.
    EXPECT_EQ (storage->limits().take ({ { "player", 26, hour } }, now), std::nullopt);
    EXPECT_EQ (storage->limits().take ({ { "player", 26, hour } }, now), std::optional<std::size_t> (0));
}

// The limit book's takes, which PostgreSQL answers in batches: however many arrive at once,
// exactly the limit is taken, and a refused take counts nothing against its other quota.
TEST_P (GroupCommitTest, TakesArrivingTogetherAreCountedInTurn)
{
    constexpr std::int64_t hour = 3'600'000;
    const auto now = LimitClockNow();
    const std::vector<Quota> quotas{ { "shared", 1000, hour }, { "scarce", 33, hour } };
    std::atomic<int> taken{ 0 };
    std::atomic<int> refusedBySecond{ 0 };
    std::vector<std::thread> takers;
    for (int t = 0; t < 8; ++t)
        takers.emplace_back (
            [&]
            {
                for (int i = 0; i < 10; ++i)
                {
                    const auto refused = storage->limits().take (quotas, now);
                    // An empty optional means taken, so the negation adds 1 for a take and 0 for a
                    // refusal.
                    taken += ! refused;
                    // Position 1 is the scarce quota, the only one that should refuse.
                    refusedBySecond += refused == std::optional<std::size_t> (1);
                }
            });
    for (auto& taker : takers)
        taker.join();

    EXPECT_EQ (taken.load(), 33);
    EXPECT_EQ (refusedBySecond.load(), 80 - 33);
    // The shared quota must stand at 33, not 80: with a limit of 34 one more fits and the next
    // does not.
    EXPECT_EQ (storage->limits().take ({ { "shared", 34, hour } }, now), std::nullopt);
    EXPECT_EQ (storage->limits().take ({ { "shared", 34, hour } }, now), std::optional<std::size_t> (0));
}

PRISMARA_ON_BOTH_BACKENDS (GroupCommitTest);

// Uses the committer without a database: the first function applies a batch to a plain number, the
// second is told how many writes each commit held.
TEST (GroupCommitter, ReportsEachCommitsWritesBeforeTheirCallersReturn)
{
    // Not atomic, so the total comes out right only if the committer runs one batch at a time.
    int target = 0;
    std::atomic<std::size_t> reported{ 0 };
    std::atomic<std::size_t> largest{ 0 };
    GroupCommitter<int> committer (
        [&] (const auto& batch)
        {
            for (const auto* work : batch)
                (*work) (target);
            // One entry for each write in the batch, and a null pointer means that the write
            // succeeded.
            return std::vector<std::exception_ptr> (batch.size());
        },
        [&] (std::size_t writes)
        {
            reported += writes;
            if (writes > largest)
                largest = writes;
        });
    constexpr int threads = 8;
    constexpr int writesPerThread = 50;
    std::atomic<std::size_t> returned{ 0 };
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back (
            [&]
            {
                for (int i = 0; i < writesPerThread; ++i)
                {
                    committer.run ([] (int& written) { ++written; });
                    ++returned;
                    // Every write whose caller has returned was reported already.
                    const auto returnedSoFar = returned.load();
                    EXPECT_GE (reported.load(), returnedSoFar);
                }
            });
    for (auto& writer : writers)
        writer.join();
    // 8 * 50 = 400: each write was applied once, with none lost or repeated.
    EXPECT_EQ (target, threads * writesPerThread);
    EXPECT_EQ (reported.load(), std::size_t{ threads * writesPerThread });
    // A caller waits for its write, so a commit holds at most one write per thread.
    EXPECT_GE (largest.load(), 1u);
    EXPECT_LE (largest.load(), std::size_t{ threads });
}

} // namespace
} // namespace prismara::test
