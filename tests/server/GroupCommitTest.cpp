// Writes committed together: one failing write is refused alone, the others are kept.
#include "BackendNames.h"
#include "Refusal.h"
#include "TestServer.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace prismara::test
{
namespace
{

class GroupCommitTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        if (GetParam() == "postgres" && testPostgresUrl().empty())
            GTEST_SKIP() << "PRISMARA_TEST_POSTGRES_URL is not set";
        storage = freshStorage (GetParam(), (testRoot() / "group-commit").string());
        storage->addMissingSubjects ({ "apple" });
        storage->putUser ("real", "hash");
    }

    std::unique_ptr<Storage> storage;
};

TEST_P (GroupCommitTest, AFailingWriteDoesNotSpoilTheOthersInItsBatch)
{
    const auto subjectId = storage->subjects().front().id;
    constexpr int threads = 8;
    constexpr int writesPerThread = 20;
    std::atomic<int> refusedGhosts{ 0 };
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
                            storage->addTri ("ghost", subjectId, "[1]");
                        }
                        catch (const StorageError&)
                        {
                            ++refusedGhosts;
                        }
                    }
                    else
                    {
                        keptIds[t].push_back (storage->addTri ("real", subjectId, "[1]"));
                    }
                }
            });
    }
    for (auto& writer : writers)
        writer.join();

    EXPECT_EQ (refusedGhosts.load(), threads / 2 * writesPerThread);
    EXPECT_EQ (storage->trisMadeBy ("real"), threads / 2 * writesPerThread);
    EXPECT_EQ (storage->trisMadeBy ("ghost"), 0);
    for (const auto& ids : keptIds)
        for (const auto id : ids)
            EXPECT_TRUE (storage->tri (id).has_value()) << id;
}

PRISMARA_ON_BOTH_BACKENDS (GroupCommitTest);

} // namespace
} // namespace prismara::test
