/*
 * Picks a backend's schema migrations out of the embedded files and works out which of them a
 * database still needs. forBackend returns them in ascending version order, and pendingAfter
 * relies on that to find the newest version and to keep the rest in the order they apply.
 */
#include "storage/Migrations.h"

#include "storage/EmbeddedFiles.h"
#include "domain/StorageError.h"

#include <algorithm>
#include <stdexcept>

namespace prismara
{

std::vector<Migration> Migrations::forBackend (const std::string& backend)
{
    // The closing slash keeps a backend from matching another whose name merely begins the same.
    const std::string prefix = "schema/" + backend + "/";
    std::vector<Migration> migrations;
    for (const auto& file : EmbeddedFiles())
    {
        if (file.name.compare (0, prefix.size(), prefix) != 0)
            continue;
        const std::string name = file.name.substr (prefix.size());
        // stoi reads the leading digits and stops at the first other character, so
        // "0012_names.sql" gives 12; a name with no leading number makes it throw.
        const int version = std::stoi (name);
        if (version <= 0)
            throw std::logic_error ("schema file without a version number: " + file.name);
        migrations.push_back ({ version, name, file.content });
    }
    // Sorted by number rather than by name, so 10 comes after 9 even without leading zeros.
    std::sort (migrations.begin(), migrations.end(),
               [] (const Migration& a, const Migration& b) { return a.version < b.version; });
    return migrations;
}

std::vector<Migration> Migrations::pendingAfter (const std::string& backend, long long currentVersion)
{
    auto migrations = forBackend (backend);

    // A database at the newest version passes and gets an empty list.
    if (! migrations.empty() && currentVersion > migrations.back().version)
        throw StorageError ("the database was made by a newer server (schema version " +
                            std::to_string (currentVersion) + ")");

    migrations.erase (std::remove_if (migrations.begin(), migrations.end(),
                                      [&] (const Migration& m) { return m.version <= currentVersion; }),
                      migrations.end());
    return migrations;
}

} // namespace prismara
