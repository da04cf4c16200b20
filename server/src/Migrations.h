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
};

} // namespace prismara
