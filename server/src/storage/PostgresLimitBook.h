#pragma once

#include "storage/GroupCommitter.h"
#include "storage/LimitBook.h"

#include <functional>
#include <memory>
#include <pqxx/connection>

namespace prismara
{

class PostgresStorage;

// A take waiting for its batch, and where to put its answer.
struct PendingTake
{
    const std::vector<Quota>* quotas;
    std::int64_t now;
    std::optional<std::size_t>* refused;
};

// The takes that arrived together, answered by one statement.
struct PostgresTakeBatch
{
    std::vector<PendingTake> takes;
};

// The limit book in the database, shared by every server process on it; each operation
// calls a function of the schema (schema/postgres/007_limits.sql) that locks the keys' rows
// in the unlogged table limit_counts. Every answer takes a quota, and a player's answers
// share their keys: takes go in batches on a connection of their own, each batch one
// statement that locks its keys once (009_limit_batches.sql), so that answers arriving
// together do not queue for the same rows one by one. The rarer failures run on the pool.
class PostgresLimitBook : public LimitBook
{
public:
    using Connector = std::function<std::unique_ptr<pqxx::connection>()>;

    PostgresLimitBook (PostgresStorage& storage, Connector connect);
    ~PostgresLimitBook() override;

    std::optional<std::size_t> take (const std::vector<Quota>& quotas, std::int64_t now) override;
    bool countFailure (const std::vector<FailureCount>& keys, const Backoff& backoff, std::int64_t now) override;
    void takeBackFailure (const std::string& key) override;
    void forgetFailures (const std::string& key) override;

private:
    using Work = GroupCommitter<PostgresTakeBatch>::Work;

    std::vector<std::exception_ptr> takeTogether (const std::vector<const Work*>& works);

    PostgresStorage& storage;
    const Connector connect;
    // Used only by the batcher's thread; declared before it so it outlives it.
    std::unique_ptr<pqxx::connection> connection;
    GroupCommitter<PostgresTakeBatch> batcher;
};

} // namespace prismara
