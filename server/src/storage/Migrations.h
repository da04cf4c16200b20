#pragma once

#include <string>
#include <vector>

namespace prismara
{

// One numbered schema change, e.g. schema/sqlite/001_initial.sql is version 1.
struct Migration
{
    int version;
    std::string name;
    std::string sql;
};

class Migrations
{
public:
    // The embedded migrations of a backend ("sqlite" or "postgres") in version order.
    static std::vector<Migration> forBackend (const std::string& backend);

    // The migrations of a backend still to apply to a database at the given version. Throws
    // StorageError when the database was made by a newer server than this one.
    static std::vector<Migration> pendingAfter (const std::string& backend, long long currentVersion);
};

} // namespace prismara
