#pragma once

#include "storage/PostgresLimitBook.h"
#include "storage/PostgresWriter.h"
#include "storage/Storage.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <pqxx/connection>
#include <pqxx/result>
#include <string>
#include <vector>

namespace prismara
{

// The game's storage in a PostgreSQL database shared by any number of server processes.
// Reads run on pooled connections; writes go through a group committer on a connection of
// their own. PostgreSQL's own commit makes every acknowledged write durable (its
// defaults: fsync and synchronous_commit on). Each port is a class of its own in a source
// file of its own (PostgresAccounts.cpp, PostgresTris.cpp, PostgresPlay.cpp,
// PostgresScores.cpp), with the statements it prepares on every connection.
class PostgresStorage : public Storage
{
public:
    // Connects, applies the schema migrations that are missing and keeps up to
    // maxConnections connections open.
    PostgresStorage (const std::string& url, int maxConnections, CommitObserver observeCommits = {});
    ~PostgresStorage() override;

    AccountStore& accounts() override { return *accountStore; }
    TriStore& tris() override { return *triStore; }
    PlayStore& play() override { return *playStore; }
    ScoreStore& scores() override { return *scoreStore; }
    LimitBook& limits() override { return limitBook; }

    // One prepared statement on a pooled connection.
    template <typename... Parameters> pqxx::result query (const char* statement, const Parameters&... parameters);
    // Runs work in the next group transaction and returns once it is committed.
    void write (const PostgresWriter::Work& work) { writer.run (work); }

private:
    class Lease;

    std::unique_ptr<pqxx::connection> connect();
    template <typename Work> auto withConnection (Work&& work);

    const std::string url;
    const int maxConnections;
    std::mutex poolMutex;
    std::condition_variable connectionReturned;
    std::vector<std::unique_ptr<pqxx::connection>> idle;
    int open = 0;
    // Connects only when it first writes, which is after the migrations.
    PostgresWriter writer;
    PostgresLimitBook limitBook;
    std::unique_ptr<AccountStore> accountStore;
    std::unique_ptr<TriStore> triStore;
    std::unique_ptr<PlayStore> playStore;
    std::unique_ptr<ScoreStore> scoreStore;
};

} // namespace prismara
