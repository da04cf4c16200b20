#pragma once

#include "storage/SqliteStatement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;

namespace prismara
{

// One open SQLite database connection with its prepared statements. Used by one thread
// at a time.
class SqliteConnection
{
public:
    explicit SqliteConnection (const std::string& path);
    ~SqliteConnection();
    SqliteConnection (const SqliteConnection&) = delete;
    SqliteConnection& operator= (const SqliteConnection&) = delete;

    // Runs SQL text without parameters (schema files, pragmas, transaction control).
    void exec (const std::string& sql);

    // The prepared statement for this SQL, prepared on first use and kept.
    SqliteStatement& statement (const std::string& sql);

    std::int64_t lastInsertId() const;
    int changes() const;

private:
    sqlite3* db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> statements;
};

} // namespace prismara
