#include "storage/SqliteWriter.h"

#include "domain/Clock.h"
#include "domain/StorageError.h"
#include "storage/Migrations.h"

#include <filesystem>
#include <sys/stat.h>

namespace prismara
{

namespace
{

void Migrate (SqliteConnection& db)
{
    db.exec ("CREATE TABLE IF NOT EXISTS schema_version ("
             " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT NULL)");
    std::int64_t current = 0;
    db.statement ("SELECT coalesce(max(version), 0) FROM schema_version")
        .bind()
        .forEachRow ([&] (auto& row) { current = row.integer (0); });
    for (const auto& migration : Migrations::pendingAfter ("sqlite", current))
    {
        db.exec ("BEGIN IMMEDIATE");
        try
        {
            db.exec (migration.sql);
            db.statement ("INSERT INTO schema_version (version, name, applied_at) VALUES (?, ?, ?)")
                .bind (std::int64_t{ migration.version }, migration.name, SecondsSinceEpoch())
                .run();
            db.exec ("COMMIT");
        }
        catch (...)
        {
            db.exec ("ROLLBACK");
            throw;
        }
    }
}

std::unique_ptr<SqliteConnection> OpenedForWriting (const std::string& path, std::uintmax_t walLimitBytes)
{
    auto connection = std::make_unique<SqliteConnection> (path);
    connection->exec ("PRAGMA journal_mode = WAL; PRAGMA journal_size_limit = " + std::to_string (walLimitBytes));
    Migrate (*connection);
    return connection;
}

} // namespace

SqliteWriter::SqliteWriter (const std::string& path, std::uintmax_t walLimitBytes, CommitObserver observer)
    : path (path), walLimitBytes (walLimitBytes), connection (OpenedForWriting (path, walLimitBytes)),
      opened (identityOf (path)),
      committer ([this] (const auto& batch) { return commitBatch (batch); }, std::move (observer))
{
}

SqliteWriter::FileIdentity SqliteWriter::identityOf (const std::string& path)
{
    struct stat status
    {
    };
    if (stat (path.c_str(), &status) != 0)
        return {};
    return { static_cast<unsigned long long> (status.st_dev), static_cast<unsigned long long> (status.st_ino) };
}

// A stat per commit, not per write: a few microseconds against the commit's disk flush.
void SqliteWriter::requireOwnFile() const
{
    if (identityOf (path) == opened)
        return;
    throw StorageError ("THE DATABASE FILE IS GONE: " + path +
                        " was deleted or replaced while the server ran; every write is refused (503) until the"
                        " server is restarted, so that no write is acknowledged into a file nobody will open again");
}

// One transaction for the batch, with a savepoint per write so a failing write is undone
// alone.
std::vector<std::exception_ptr> SqliteWriter::commitBatch (const std::vector<const Work*>& batch)
{
    std::vector<std::exception_ptr> failures (batch.size());
    auto& db = *connection;
    try
    {
        requireOwnFile();
        db.statement ("BEGIN IMMEDIATE").run();
        for (std::size_t i = 0; i < batch.size(); ++i)
        {
            db.statement ("SAVEPOINT job").run();
            try
            {
                (*batch[i]) (db);
            }
            catch (...)
            {
                failures[i] = std::current_exception();
                db.statement ("ROLLBACK TO job").run();
            }
            db.statement ("RELEASE job").run();
        }
        db.statement ("COMMIT").run();
    }
    catch (...)
    {
        const auto commitFailure = std::current_exception();
        try
        {
            db.exec ("ROLLBACK");
        }
        catch (...)
        {
            // Nothing was open to roll back.
        }
        failures.assign (batch.size(), commitFailure);
    }
    keepLogSmall();
    return failures;
}

// SQLite's own checkpoints run only while no reader uses the log, and a steady stream of
// reads can keep them from ever finishing, so the log grows without bound. A RESTART
// checkpoint waits for the readers under way instead; readers that start meanwhile read
// the database file, so they cannot hold it off.
void SqliteWriter::keepLogSmall()
{
    std::error_code error;
    const auto logBytes = std::filesystem::file_size (path + "-wal", error);
    if (error || logBytes <= walLimitBytes)
        return;
    try
    {
        connection->exec ("PRAGMA wal_checkpoint(RESTART)");
    }
    catch (const StorageError&)
    {
        // The writes are committed either way; the next commit tries again.
    }
}

} // namespace prismara
