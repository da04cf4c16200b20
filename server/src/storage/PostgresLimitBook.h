#pragma once

#include "storage/LimitBook.h"

namespace prismara
{

class PostgresStorage;

// The limit book in the database, shared by every server process on it: each operation is one
// of PostgresStorage's statements on its pool, calling a function of the schema (see
// schema/postgres/007_limits.sql) that locks the keys' rows in the unlogged table limit_counts.
class PostgresLimitBook : public LimitBook
{
public:
    explicit PostgresLimitBook (PostgresStorage& storage) : storage (storage) {}

    std::optional<std::size_t> take (const std::vector<Quota>& quotas, std::int64_t now) override;
    bool countFailure (const std::vector<FailureCount>& keys, const Backoff& backoff, std::int64_t now) override;
    void takeBackFailure (const std::string& key) override;
    void forgetFailures (const std::string& key) override;

private:
    PostgresStorage& storage;
};

} // namespace prismara
