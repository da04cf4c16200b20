#include "http/WorkerPool.h"

#include <chrono>
#include <sys/resource.h>
#include <unistd.h>

namespace prismara
{

namespace
{

// Long enough for the next request under load, short enough to cost little when none comes.
constexpr auto lookingTime = std::chrono::microseconds (250);
// Workers looking at once; more would only take turns on the processors.
constexpr int mostLooking = 2;
// The nice value of background threads.
constexpr int lowestPriority = 19;

} // namespace

WorkerPool::WorkerPool (int threadCount, Priority priority)
{
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back (
            [this, priority]
            {
                // Linux gives each thread a nice value of its own. Should it be refused, the
                // thread runs at the usual priority, which costs only the game's share.
                if (priority == Priority::background)
                    setpriority (PRIO_PROCESS, static_cast<id_t> (gettid()), lowestPriority);
                work();
            });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        closing = true;
    }
    wake.notify_all();
    for (auto& thread : threads)
        thread.join();
}

void WorkerPool::submit (std::function<void()> job)
{
    bool wakeOne = false;
    {
        std::lock_guard<std::mutex> lock (mutex);
        jobs.push_back (std::move (job));
        ++queued;
        // Each looking worker takes one of the queued jobs; a sleeper takes the others.
        wakeOne = jobs.size() > static_cast<std::size_t> (looking);
    }
    if (wakeOne)
        wake.notify_one();
}

void WorkerPool::work()
{
    bool finishedOne = false;
    for (;;)
    {
        if (finishedOne)
            lookForAJob();
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock (mutex);
            wake.wait (lock, [this] { return closing || ! jobs.empty(); });
            if (jobs.empty())
                return;
            job = std::move (jobs.front());
            jobs.pop_front();
            --queued;
        }
        job();
        finishedOne = true;
    }
}

void WorkerPool::lookForAJob()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (looking >= mostLooking)
            return;
        ++looking;
    }
    const auto until = std::chrono::steady_clock::now() + lookingTime;
    while (queued.load (std::memory_order_relaxed) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    // From now on a job submitted wakes a sleeper; one submitted before is taken by this
    // worker as it goes back to the queue.
    std::lock_guard<std::mutex> lock (mutex);
    --looking;
}

} // namespace prismara
