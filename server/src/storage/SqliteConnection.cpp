/*
 * Opens a SQLite database, runs plain SQL on it and keeps one prepared statement for each SQL
 * text. Callers fetch a statement, bind and run it, then ask changes() or lastInsertId() before
 * the next write on this connection overwrites the answer.
 */
#include "storage/SqliteConnection.h"

#include "domain/StorageError.h"

#include <sqlite3.h>

namespace prismara
{

SqliteConnection::SqliteConnection (const std::string& path)
{
    const int result =
        sqlite3_open_v2 (path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK)
    {
        // SQLite usually hands back a handle even when opening fails; it holds the message and
        // must be closed here, since the destructor does not run after a throwing constructor.
        const std::string message = db ? sqlite3_errmsg (db) : sqlite3_errstr (result);
        sqlite3_close (db);
        throw StorageError ("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout (db, 10000);
    // FULL: every commit reaches the disk before its requests are answered.
    exec ("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL;");
}

SqliteConnection::~SqliteConnection()
{
    // sqlite3_close refuses to close while prepared statements remain.
    statements.clear();
    sqlite3_close (db);
}

void SqliteConnection::exec (const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
    {
        const std::string message = error ? error : "unknown error";
        sqlite3_free (error);
        throw StorageError ("sqlite: " + message);
    }
}

SqliteStatement& SqliteConnection::statement (const std::string& sql)
{
    auto& slot = statements[sql];
    if (! slot)
        slot = std::make_unique<SqliteStatement> (db, sql);
    return *slot;
}

std::int64_t SqliteConnection::lastInsertId() const
{
    return sqlite3_last_insert_rowid (db);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes (db);
}

} // namespace prismara
