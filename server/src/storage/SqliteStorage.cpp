/*
 * Opens the storage in order: the data directory is created, the database path derived from it,
 * the writer opened on that path, and only then are the ports built on the result. The two shared
 * lookups run on whichever connection the caller passes, a leased reader or the writer's inside a
 * group transaction.
 */
#include "storage/SqliteStorage.h"

#include "domain/StorageError.h"
#include "storage/SqliteStorageInternals.h"

#include <filesystem>

namespace prismara
{

namespace
{

std::string DatabasePath (const std::string& directory)
{
    std::error_code error;
    std::filesystem::create_directories (directory, error);
    if (error)
        throw StorageError ("cannot create the data directory " + directory + ": " + error.message());
    return (std::filesystem::path (directory) / SqliteStorage::fileName).string();
}

} // namespace

// Members initialise in declaration order, so the schema is migrated and limitBook exists before a
// port takes its reference.
SqliteStorage::SqliteStorage (const std::string& directory, std::uintmax_t walLimitBytes, CommitObserver observeCommits)
    : path (DatabasePath (directory)), writer (path, walLimitBytes, std::move (observeCommits)),
      accountStore (SqliteAccounts (*this)), triStore (SqliteTris (*this)), playStore (SqlitePlay (*this, limitBook)),
      scoreStore (SqliteScores (*this))
{
}

SqliteStorage::~SqliteStorage() = default;

bool SessionExists (SqliteConnection& db, const std::string& username, const std::string& address,
                    std::int64_t notBefore)
{
    bool found = false;
    db.statement ("SELECT 1 FROM sessions WHERE username = ? AND address = ? AND created_at >= ? LIMIT 1")
        .bind (username, address, notBefore)
        .forEachRow ([&] (auto&) { found = true; });
    return found;
}

// A missing row and a stored 0 look alike to the caller.
std::int64_t ReadInteger (SqliteConnection& db, const std::string& sql, const std::string& key)
{
    std::int64_t value = 0;
    db.statement (sql).bind (key).forEachRow ([&] (auto& row) { value = row.integer (0); });
    return value;
}

} // namespace prismara
