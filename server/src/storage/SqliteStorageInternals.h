#pragma once

// What the source files of SqliteStorage share.

#include "storage/SqliteStorage.h"

#include <string>

namespace prismara
{

// Whether the player has a session at the address opened at notBefore or later.
bool SessionExists (SqliteConnection& db, const std::string& username, const std::string& address,
                    std::int64_t notBefore);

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

} // namespace prismara
