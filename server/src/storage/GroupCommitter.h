#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace prismara
{

// Told how many writes each group commit held, on the writer thread, before their callers
// are answered.
using CommitObserver = std::function<void (std::size_t writes)>;

// Runs all writes on one writer thread and commits together whatever writes arrived
// while the previous commit was syncing: one transaction and one disk flush for many
// requests. Each caller returns only after the commit holding its write is durable.
//
// Target is what a write works on (a database connection or transaction). The backend
// supplies the batch runner, which runs the writes of one batch in one transaction and
// reports each write's failure; a failed write must not spoil the others.
template <typename Target> class GroupCommitter
{
public:
    using Work = std::function<void (Target&)>;
    using BatchRunner = std::function<std::vector<std::exception_ptr> (const std::vector<const Work*>&)>;

    explicit GroupCommitter (BatchRunner runner, CommitObserver observer = {})
        : runner (std::move (runner)), observer (std::move (observer)), writer ([this] { writeLoop(); })
    {
    }

    // Commits what is queued, then stops the writer thread.
    ~GroupCommitter()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        arrived.notify_one();
        writer.join();
    }

    GroupCommitter (const GroupCommitter&) = delete;
    GroupCommitter& operator= (const GroupCommitter&) = delete;

    // Runs work in the next group transaction and waits for its commit; rethrows what
    // work threw or what made the commit fail.
    void run (const Work& work)
    {
        Job job{ &work, {} };
        auto finished = job.done.get_future();
        {
            std::lock_guard<std::mutex> lock (mutex);
            queue.push_back (&job);
        }
        arrived.notify_one();
        finished.get();
    }

private:
    struct Job
    {
        const Work* work;
        std::promise<void> done;
    };

    void writeLoop()
    {
        std::vector<Job*> batch;
        std::vector<const Work*> works;
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock (mutex);
                arrived.wait (lock, [this] { return stopping || ! queue.empty(); });
                if (queue.empty())
                    return;
                batch.swap (queue);
            }
            works.clear();
            for (auto* job : batch)
                works.push_back (job->work);
            std::vector<std::exception_ptr> failures;
            try
            {
                failures = runner (works);
            }
            catch (...)
            {
                failures.assign (batch.size(), std::current_exception());
            }
            if (observer)
                observer (batch.size());
            for (std::size_t i = 0; i < batch.size(); ++i)
            {
                if (i < failures.size() && failures[i])
                    batch[i]->done.set_exception (failures[i]);
                else
                    batch[i]->done.set_value();
            }
            batch.clear();
        }
    }

    BatchRunner runner;
    const CommitObserver observer;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Job*> queue;
    bool stopping = false;
    std::thread writer;
};

} // namespace prismara
