/*
 * Wraps one prepared SQLite statement: bind values, step through the rows, read columns of the
 * current row. Any result code that signals failure becomes a StorageError carrying SQLite's
 * message. A statement is meant to be used many times, so it resets itself when its rows run out
 * or a step fails.
 */
#include "storage/SqliteStatement.h"

#include "domain/StorageError.h"

#include <sqlite3.h>

namespace prismara
{

SqliteStatement::SqliteStatement (sqlite3* db, const std::string& sql) : db (db)
{
    check (
        sqlite3_prepare_v3 (db, sql.c_str(), static_cast<int> (sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize (stmt);
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step (stmt);
    if (result == SQLITE_ROW)
        return true;
    // Copied before the reset, while the message still belongs to the failed step.
    const std::string error = result == SQLITE_DONE ? std::string() : sqlite3_errmsg (db);
    sqlite3_reset (stmt);
    if (result != SQLITE_DONE)
        throw StorageError ("sqlite: " + error);
    return false;
}

void SqliteStatement::run()
{
    while (step())
    {
    }
}

std::int64_t SqliteStatement::integer (int column) const
{
    return sqlite3_column_int64 (stmt, column);
}

double SqliteStatement::real (int column) const
{
    return sqlite3_column_double (stmt, column);
}

bool SqliteStatement::isNull (int column) const
{
    return sqlite3_column_type (stmt, column) == SQLITE_NULL;
}

std::string SqliteStatement::text (int column) const
{
    const auto* bytes = reinterpret_cast<const char*> (sqlite3_column_text (stmt, column));
    // The byte count keeps text with embedded zero bytes whole; NULL becomes an empty string, so
    // callers that must tell them apart use isNull.
    return bytes ? std::string (bytes, static_cast<std::size_t> (sqlite3_column_bytes (stmt, column))) : std::string();
}

void SqliteStatement::reset()
{
    sqlite3_reset (stmt);
    // sqlite3_reset alone keeps the old values bound.
    sqlite3_clear_bindings (stmt);
}

void SqliteStatement::bindOne (int index, const std::string& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before the
    // statement runs.
    check (sqlite3_bind_text (stmt, index, value.data(), static_cast<int> (value.size()), SQLITE_TRANSIENT));
}

void SqliteStatement::bindOne (int index, std::int64_t value)
{
    check (sqlite3_bind_int64 (stmt, index, value));
}

void SqliteStatement::bindOne (int index, double value)
{
    check (sqlite3_bind_double (stmt, index, value));
}

void SqliteStatement::check (int result) const
{
    if (result != SQLITE_OK)
        throw StorageError (std::string ("sqlite: ") + sqlite3_errmsg (db));
}

} // namespace prismara
