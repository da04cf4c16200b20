#pragma once

// What the source files of SqliteStorage share.

#include "storage/AccountStore.h"
#include "storage/PlayStore.h"
#include "storage/ScoreStore.h"
#include "storage/SqliteStorage.h"
#include "storage/TriStore.h"

#include <memory>
#include <string>

namespace prismara
{

// Whether the player has a session at the address opened at notBefore or later.
bool SessionExists (SqliteConnection& db, const std::string& username, const std::string& address,
                    std::int64_t notBefore);

// The integer in the first column of the row the statement finds by key; 0 when none.
std::int64_t ReadInteger (SqliteConnection& db, const std::string& sql, const std::string& key);

// The ports, each in its own source file.
std::unique_ptr<AccountStore> SqliteAccounts (SqliteStorage& storage);
std::unique_ptr<TriStore> SqliteTris (SqliteStorage& storage);
std::unique_ptr<PlayStore> SqlitePlay (SqliteStorage& storage, MemoryLimitBook& limits);
std::unique_ptr<ScoreStore> SqliteScores (SqliteStorage& storage);

// Borrows an idle read connection for one call and puts it back afterwards.
class SqliteStorage::ReaderLease
{
public:
    explicit ReaderLease (SqliteStorage& storage) : storage (storage)
    {
        {
            std::lock_guard<std::mutex> lock (storage.readersMutex);
            if (! storage.idleReaders.empty())
            {
                connection = std::move (storage.idleReaders.back());
                storage.idleReaders.pop_back();
            }
        }
        if (! connection)
            connection = std::make_unique<SqliteConnection> (storage.path);
    }

    ~ReaderLease()
    {
        std::lock_guard<std::mutex> lock (storage.readersMutex);
        storage.idleReaders.push_back (std::move (connection));
    }

    SqliteConnection& operator*() { return *connection; }

private:
    SqliteStorage& storage;
    std::unique_ptr<SqliteConnection> connection;
};

template <typename Work> auto SqliteStorage::read (Work&& work)
{
    ReaderLease db (*this);
    return work (*db);
}

} // namespace prismara
