#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace prismara
{

// A fixed set of threads that run jobs in the order they came. A connection hands over
// at most one request at a time, so the queue is bounded by the number of connections.
class WorkerPool
{
public:
    explicit WorkerPool (int threads);
    // Runs the jobs already submitted, then ends the threads.
    ~WorkerPool();
    WorkerPool (const WorkerPool&) = delete;
    WorkerPool& operator= (const WorkerPool&) = delete;

    void submit (std::function<void()> job);

private:
    void work();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool closing = false;
    std::vector<std::thread> threads;
};

} // namespace prismara
