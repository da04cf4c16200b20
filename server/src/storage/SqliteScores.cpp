/*
 * Answers questions about players' points and counts, reading only. Except for rankings over a
 * period, the figures come straight from totals on the users row, which the play transaction keeps
 * up to date. The single-player lookups share two helpers: count for one integer, and solveSummary
 * for a row of solve count, average time and points. Their SQL must therefore select its columns
 * in the order the helper reads them.
 */
#include "storage/SqliteStorageInternals.h"

namespace prismara
{

namespace
{

class SqliteScoreStore : public ScoreStore
{
public:
    explicit SqliteScoreStore (SqliteStorage& storage) : storage (storage) {}

    std::vector<PlayerSummary> players() override;
    std::int64_t trisMadeBy (const std::string& maker) override;
    SolveSummary solvesOfTrisBy (const std::string& maker) override;
    GuessSummary solvesBy (const std::string& guesser) override;
    std::vector<Scorer> topScorers (ScoreRole role, std::optional<std::int64_t> since, int limit,
                                    const std::string& excluded) override;

private:
    std::int64_t count (const std::string& sql, const std::string& key);
    SolveSummary solveSummary (const std::string& sql, const std::string& key);

    SqliteStorage& storage;
};

} // namespace

std::unique_ptr<ScoreStore> SqliteScores (SqliteStorage& storage)
{
    return std::make_unique<SqliteScoreStore> (storage);
}

std::vector<PlayerSummary> SqliteScoreStore::players()
{
    SqliteStorage::ReaderLease db (storage);
    std::vector<PlayerSummary> all;
    (*db)
        .statement ("SELECT name, tris_made, solves FROM users ORDER BY name")
        .bind()
        .forEachRow (
            [&] (auto& row) {
                all.push_back ({ row.text (0), row.integer (1), row.integer (2) });
            });
    return all;
}

// Builds one of four SQL texts, from the role and from whether since is given. Only the fixed
// column names chosen here are joined into the text; the excluded name, the limit and the time are
// bound. That also keeps the number of statements cached per connection at four, whatever the
// callers ask for.
std::vector<Scorer> SqliteScoreStore::topScorers (ScoreRole role, std::optional<std::int64_t> since, int limit,
                                                  const std::string& excluded)
{
    const bool guessers = role == ScoreRole::guesser;
    const std::string points = guessers ? "points" : "maker_points";
    // The solves row names the guesser but not the maker, which is why the period query joins
    // tris.
    const std::string who = guessers ? "s.guesser" : "t.maker";
    // All time walks the totals beside the accounts down their index; a week adds up its solves.
    const std::string sql = since
                                ? "SELECT " + who + ", sum(s." + points +
                                      ") AS total FROM solves s JOIN tris t ON t.id = s.tri_id"
                                      " WHERE s.solved_at >= ?3 AND " +
                                      who +
                                      " <> ?1"
                                      " AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = " +
                                      who +
                                      " AND u.banned = 1)"
                                      " GROUP BY " +
                                      who + " HAVING total > 0 ORDER BY total DESC, " + who + " LIMIT ?2"
                                : "SELECT name, " + points + " FROM users WHERE " + points +
                                      " > 0 AND banned = 0 AND name <> ?1 ORDER BY " + points + " DESC, name LIMIT ?2";
    // The lease must outlive the statement reference below, since the statement belongs to the
    // leased connection.
    SqliteStorage::ReaderLease db (storage);
    auto& statement = (*db).statement (sql);
    // Both texts use ?1 for the excluded name and ?2 for the limit, but only the period query has
    // a ?3. For a guesser with solves worth 5 and 7 points at or after since, that query gives a
    // total of 12; earlier solves add nothing.
    if (since)
        statement.bind (excluded, std::int64_t{ limit }, *since);
    else
        statement.bind (excluded, std::int64_t{ limit });
    std::vector<Scorer> top;
    statement.forEachRow ([&] (auto& row) { top.push_back ({ row.text (0), row.integer (1) }); });
    return top;
}

std::int64_t SqliteScoreStore::trisMadeBy (const std::string& maker)
{
    return count ("SELECT tris_made FROM users WHERE name = ?", maker);
}

// The average is worked out in SQL from two totals. Multiplying by 1.0 forces real division: 100
// seconds over 3 solves give about 33.3, where integers would give 33. With 0 solves, nullif turns
// the divisor into NULL, and the average becomes NULL instead of a number.
SolveSummary SqliteScoreStore::solvesOfTrisBy (const std::string& maker)
{
    return solveSummary ("SELECT solves_of_tris, 1.0 * solves_of_tris_seconds / nullif(solves_of_tris, 0),"
                         " maker_points FROM users WHERE name = ?",
                         maker);
}

GuessSummary SqliteScoreStore::solvesBy (const std::string& guesser)
{
    return { solveSummary ("SELECT solves, 1.0 * solve_seconds / nullif(solves, 0), points FROM users WHERE name = ?",
                           guesser),
             count ("SELECT gave_up FROM users WHERE name = ?", guesser) };
}

std::int64_t SqliteScoreStore::count (const std::string& sql, const std::string& key)
{
    return storage.read ([&] (SqliteConnection& db) { return ReadInteger (db, sql, key); });
}

// Expects the count in column 0, the average in column 1 and the points in column 2. An unknown
// name yields no row, and the summary is returned as it was constructed.
SolveSummary SqliteScoreStore::solveSummary (const std::string& sql, const std::string& key)
{
    SqliteStorage::ReaderLease db (storage);
    SolveSummary summary;
    (*db).statement (sql).bind (key).forEachRow (
        [&] (auto& row)
        {
            summary.solved = row.integer (0);
            // real() would turn NULL into 0.0, which reads like an average of zero seconds;
            // skipping it leaves averageSeconds as constructed.
            if (! row.isNull (1))
                summary.averageSeconds = row.real (1);
            summary.points = row.integer (2);
        });
    return summary;
}

} // namespace prismara
