#pragma once

#include "storage/GroupCommitter.h"
#include "storage/PlayStore.h"

#include <functional>
#include <memory>
#include <pqxx/connection>
#include <optional>
#include <pqxx/transaction>
#include <set>
#include <string>
#include <vector>

namespace prismara
{

// A wrong answer waiting for its group's commit, and where to say whether it was recorded.
struct PendingAttempt
{
    const Attempt* attempt;
    const std::string* address;
    std::int64_t notBefore;
    const AttemptQuotas* quotas;
    AttemptRecording* recording;
};

// What the writes of one commit work on: the transaction, begun when a write first asks
// for it, and the wrong answers that go in together at the end.
class PostgresWriteBatch
{
public:
    explicit PostgresWriteBatch (pqxx::connection& connection) : connection (connection) {}

    pqxx::transaction_base& work();

    std::vector<PendingAttempt> attempts;

private:
    friend class PostgresWriter;

    pqxx::connection& connection;
    std::optional<pqxx::work> transaction;
};

// Writes on a connection of its own through a group committer: the writes that arrive
// while it commits go in together with the next commit.
class PostgresWriter
{
public:
    using Work = GroupCommitter<PostgresWriteBatch>::Work;
    using Connector = std::function<std::unique_ptr<pqxx::connection>()>;

    explicit PostgresWriter (Connector connect, CommitObserver observer = {});
    ~PostgresWriter();

    PostgresWriter (const PostgresWriter&) = delete;
    PostgresWriter& operator= (const PostgresWriter&) = delete;

    // Runs work in the next group transaction and returns once it is committed; database
    // failures are thrown as StorageError.
    void run (const Work& work) { committer.run (work); }

private:
    pqxx::connection& connectionReady();
    std::exception_ptr translated (std::exception_ptr failure);
    std::vector<std::exception_ptr> commitBatch (const std::vector<const Work*>& batch);
    void commitTogether (const std::vector<const Work*>& works);
    void recordAttempts (pqxx::transaction_base& work, const std::vector<PendingAttempt>& pending);

    const Connector connect;
    // Used only by the committer's thread; declared before it so it outlives it.
    std::unique_ptr<pqxx::connection> connection;
    // Batch sizes whose statement is prepared on the connection.
    std::set<std::size_t> preparedSizes;
    GroupCommitter<PostgresWriteBatch> committer;
};

} // namespace prismara
