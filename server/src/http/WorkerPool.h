#pragma once

#include <atomic>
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
//
// Waking a sleeping thread costs more than most jobs, so a worker that has finished a job
// looks for the next one for a moment before it sleeps, and a job that comes meanwhile
// wakes nobody. Under load the few looking workers take one job after another, while the
// others stay asleep for the jobs that block.
class WorkerPool
{
public:
    // Background threads run at the lowest processor priority: they get what the others
    // leave, and still a small share when the others never rest.
    enum class Priority
    {
        normal,
        background
    };

    explicit WorkerPool (int threads, Priority priority = Priority::normal);
    // Runs the jobs already submitted, then ends the threads.
    ~WorkerPool();
    WorkerPool (const WorkerPool&) = delete;
    WorkerPool& operator= (const WorkerPool&) = delete;

    void submit (std::function<void()> job);

private:
    void work();
    // Waits a moment, awake, for a job to be queued.
    void lookForAJob();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool closing = false;
    int looking = 0;
    std::atomic<int> queued{ 0 };
    std::vector<std::thread> threads;
};

} // namespace prismara
