/*
 * Callers block in run() while one writer thread drains the queue, gives each job its own
 * savepoint inside a shared transaction, and settles their futures once that transaction has
 * ended. The mutex guards only the queue and the stopping flag; the connection is used by the
 * writer thread alone and needs no lock.
 */
#include "GroupCommitter.h"

#include "Refusal.h"

namespace prismara
{

GroupCommitter::GroupCommitter (std::unique_ptr<SqliteConnection> connection)
    : connection (std::move (connection)), writer ([this] { writeLoop(); })
{
}

GroupCommitter::~GroupCommitter()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }
    arrived.notify_one();
    writer.join();
}

void GroupCommitter::run (const Work& work)
{
    // The job lives on this stack frame and the queue holds only its address; the wait in
    // finished.get() keeps it alive until the writer has settled it.
    Job job{ &work, {} };
    auto finished = job.done.get_future();
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (stopping)
            throw StorageError ("the database is closing");
        queue.push_back (&job);
    }
    arrived.notify_one();
    finished.get();
}

void GroupCommitter::writeLoop()
{
    std::vector<Job*> batch;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock (mutex);
            arrived.wait (lock, [this] { return stopping || ! queue.empty(); });
            // Stopping alone does not end the loop: jobs queued before the flag was set are still
            // committed first.
            if (queue.empty())
                return;
            batch.swap (queue);
        }
        commit (batch);
        batch.clear();
    }
}

void GroupCommitter::commit (std::vector<Job*>& batch)
{
    std::vector<std::exception_ptr> failures (batch.size());
    try
    {
        connection->statement ("BEGIN IMMEDIATE").run();
        for (std::size_t i = 0; i < batch.size(); ++i)
        {
            connection->statement ("SAVEPOINT job").run();
            try
            {
                (*batch[i]->work) (*connection);
            }
            catch (...)
            {
                failures[i] = std::current_exception();
                // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE must
                // follow on both paths.
                connection->statement ("ROLLBACK TO job").run();
            }
            connection->statement ("RELEASE job").run();
        }
        connection->statement ("COMMIT").run();
    }
    catch (...)
    {
        // A failed BEGIN or COMMIT concerns the whole batch, so this exception replaces even a
        // job's own earlier failure.
        const auto commitFailure = std::current_exception();
        try
        {
            connection->exec ("ROLLBACK");
        }
        catch (...)
        {
            // Nothing was open to roll back.
        }
        for (auto& failure : failures)
            failure = commitFailure;
    }
    for (std::size_t i = 0; i < batch.size(); ++i)
    {
        if (failures[i])
            batch[i]->done.set_exception (failures[i]);
        else
            batch[i]->done.set_value();
    }
}

} // namespace prismara
