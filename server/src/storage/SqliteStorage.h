#pragma once

#include "storage/MemoryLimitBook.h"
#include "storage/SqliteConnection.h"
#include "storage/SqliteWriter.h"
#include "storage/Storage.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace prismara
{

// The game's storage in one SQLite file (WAL mode, synchronous FULL) inside a data
// directory, created with its schema on first start. Writes go through the SqliteWriter's
// group commits; reads use a pool of connections that run side by side. Each port is a
// class of its own in a source file of its own (SqliteAccounts.cpp, SqliteTris.cpp,
// SqlitePlay.cpp, SqliteScores.cpp) on this file's connections.
class SqliteStorage : public Storage
{
public:
    static constexpr const char* fileName = "prismara.sqlite3";

    // Past walLimitBytes the write-ahead log is written back into the database after a
    // commit and, at its next reuse, cut down to that size.
    explicit SqliteStorage (const std::string& directory, std::uintmax_t walLimitBytes = 16 << 20,
                            CommitObserver observeCommits = {});
    ~SqliteStorage() override;

    AccountStore& accounts() override { return *accountStore; }
    TriStore& tris() override { return *triStore; }
    PlayStore& play() override { return *playStore; }
    ScoreStore& scores() override { return *scoreStore; }
    LimitBook& limits() override { return limitBook; }

    class ReaderLease;

    // Runs work on an idle read connection.
    template <typename Work> auto read (Work&& work);
    // Runs work in the next group transaction and returns once it is committed.
    void write (const SqliteWriter::Work& work) { writer.run (work); }

private:
    const std::string path;
    std::mutex readersMutex;
    std::vector<std::unique_ptr<SqliteConnection>> idleReaders;
    SqliteWriter writer;
    // One process owns the file, so its limits live in its memory.
    MemoryLimitBook limitBook;
    std::unique_ptr<AccountStore> accountStore;
    std::unique_ptr<TriStore> triStore;
    std::unique_ptr<PlayStore> playStore;
    std::unique_ptr<ScoreStore> scoreStore;
};

} // namespace prismara
