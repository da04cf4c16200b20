#pragma once

#include "SqliteConnection.h"

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace prismara
{

// Runs all writes on one SQLite connection and commits together whatever writes arrived
// while the previous commit was syncing: one transaction and one fsync for many requests.
// Each caller returns only after the commit holding its write reached the disk. A write
// that fails is rolled back to its own savepoint and does not spoil the others.
class GroupCommitter
{
public:
    using Work = std::function<void (SqliteConnection&)>;

    explicit GroupCommitter (std::unique_ptr<SqliteConnection> connection);
    // Commits what is queued, then stops the writer thread.
    ~GroupCommitter();
    GroupCommitter (const GroupCommitter&) = delete;
    GroupCommitter& operator= (const GroupCommitter&) = delete;

    // Runs work inside the next group transaction and waits for its commit. Rethrows
    // what work threw, or a StorageError when the commit failed.
    void run (const Work& work);

private:
    struct Job
    {
        const Work* work;
        std::promise<void> done;
    };

    void writeLoop();
    void commit (std::vector<Job*>& batch);

    std::unique_ptr<SqliteConnection> connection;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Job*> queue;
    bool stopping = false;
    std::thread writer;
};

} // namespace prismara
