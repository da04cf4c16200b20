#include "http/WorkerPool.h"

namespace prismara
{

WorkerPool::WorkerPool (int threadCount)
{
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back ([this] { work(); });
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
    {
        std::lock_guard<std::mutex> lock (mutex);
        jobs.push_back (std::move (job));
    }
    wake.notify_one();
}

void WorkerPool::work()
{
    for (;;)
    {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock (mutex);
            wake.wait (lock, [this] { return closing || ! jobs.empty(); });
            if (jobs.empty())
                return;
            job = std::move (jobs.front());
            jobs.pop_front();
        }
        job();
    }
}

} // namespace prismara
