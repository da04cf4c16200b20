// The worker pools: every job runs, and a background pool's threads take the processors only
// when the others leave them, at the lowest priority.
#include "http/WorkerPool.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace prismara::test
{
namespace
{

// The nice value of the thread that runs a job in the pool.
int NiceValueInPool (WorkerPool::Priority priority)
{
    WorkerPool pool (1, priority);
    std::promise<int> nice;
    pool.submit ([&nice] { nice.set_value (getpriority (PRIO_PROCESS, static_cast<id_t> (gettid()))); });
    return nice.get_future().get();
}

TEST (WorkerPool, BackgroundThreadsRunAtTheLowestPriorityAndTheOthersAsTheProcess)
{
    EXPECT_EQ (NiceValueInPool (WorkerPool::Priority::background), 19);
    EXPECT_EQ (NiceValueInPool (WorkerPool::Priority::normal), getpriority (PRIO_PROCESS, 0));
}

TEST (WorkerPool, RunsEveryJobSubmittedBeforeItIsDestroyed)
{
    std::atomic<int> ran{ 0 };
    {
        WorkerPool pool (3);
        for (int i = 0; i < 1000; ++i)
            pool.submit ([&ran] { ++ran; });
    }
    EXPECT_EQ (ran.load(), 1000);
}

} // namespace
} // namespace prismara::test
