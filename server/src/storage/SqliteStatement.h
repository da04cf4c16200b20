#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace prismara
{

// A prepared SQLite statement. Values are always bound as parameters, never pasted
// into the SQL text.
class SqliteStatement
{
public:
    SqliteStatement (sqlite3* db, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement (const SqliteStatement&) = delete;
    SqliteStatement& operator= (const SqliteStatement&) = delete;

    // Resets the statement and binds the values to parameters 1, 2, ... in order.
    template <typename... Values> SqliteStatement& bind (const Values&... values)
    {
        reset();
        int index = 1;
        (bindOne (index++, values), ...);
        return *this;
    }

    // Calls onRow for every result row, then resets the statement so it holds no read
    // snapshot open between requests.
    template <typename OnRow> void forEachRow (OnRow&& onRow)
    {
        try
        {
            while (step())
                onRow (*this);
        }
        catch (...)
        {
            reset();
            throw;
        }
    }

    // Runs a statement that returns no rows.
    void run();

    std::int64_t integer (int column) const;
    double real (int column) const;
    bool isNull (int column) const;
    std::string text (int column) const;

private:
    bool step();
    void reset();
    void bindOne (int index, const std::string& value);
    void bindOne (int index, std::int64_t value);
    void bindOne (int index, double value);
    void check (int result) const;

    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

} // namespace prismara
