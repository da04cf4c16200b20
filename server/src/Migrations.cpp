/*
 * Selects the embedded files under the backend's schema folder and orders them by the number that
 * starts each name, whatever order they were embedded in.
 */
#include "Migrations.h"

#include "EmbeddedFiles.h"

#include <algorithm>
#include <stdexcept>

namespace prismara
{

std::vector<Migration> Migrations::forBackend (const std::string& backend)
{
    const std::string prefix = "schema/" + backend + "/";
    std::vector<Migration> migrations;
    for (const auto& file : embeddedFiles())
    {
        if (file.name.compare (0, prefix.size(), prefix) != 0)
            continue;
        const std::string name = file.name.substr (prefix.size());
        // stoi stops at the first character that is no digit, so "001_initial.sql" gives 1; it
        // throws by itself when no number leads.
        const int version = std::stoi (name);
        if (version <= 0)
            throw std::logic_error ("schema file without a version number: " + file.name);
        migrations.push_back ({ version, name, file.content });
    }
    std::sort (migrations.begin(), migrations.end(),
               [] (const Migration& a, const Migration& b) { return a.version < b.version; });
    return migrations;
}

} // namespace prismara
