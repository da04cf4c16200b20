/*
 * Reads players' statistics and rankings. Totals come from counters kept in the users table, so a
 * lookup by name reads a single row, while rankings since a given time are summed from the solves.
 * The methods pick a statement by name and turn its rows into domain records by column position;
 * SummaryOf does so for the two queries that describe solves. An unknown player yields zeros or
 * defaults, not an error.
 */
#include "storage/PostgresStorageInternals.h"

namespace prismara
{

namespace
{

// An unknown player has nothing.
SolveSummary SummaryOf (const pqxx::result& result)
{
    SolveSummary summary;
    if (result.empty())
        return summary;
    // Both queries passed in have to begin with the solve count, the average seconds and the
    // points, in that order.
    summary.solved = result[0][0].as<std::int64_t>();
    // The division uses nullif, so no solves gives NULL instead of a division by zero, and
    // averageSeconds keeps its default. For 3 solves in 120 seconds it is 40.
    if (! result[0][1].is_null())
        summary.averageSeconds = result[0][1].as<double>();
    summary.points = result[0][2].as<std::int64_t>();
    return summary;
}

class PostgresScoreStore : public ScoreStore
{
public:
    explicit PostgresScoreStore (PostgresStorage& storage) : storage (storage) {}

    std::vector<PlayerSummary> players() override;
    std::int64_t trisMadeBy (const std::string& maker) override;
    SolveSummary solvesOfTrisBy (const std::string& maker) override;
    GuessSummary solvesBy (const std::string& guesser) override;
    std::vector<Scorer> topScorers (ScoreRole role, std::optional<std::int64_t> since, int limit,
                                    const std::string& excluded) override;

private:
    PostgresStorage& storage;
};

} // namespace

const PostgresStatements& PostgresScoreStatements()
{
    // COLLATE "C" sorts names by their bytes, whatever the database's locale, and settles equal
    // points, so that LIMIT cuts at the same place each time. The four rankings share $1 for the
    // excluded name and $2 for the limit; the two with a start time add it as $3. All four leave
    // out banned players and totals of zero or less, while the players statement lists everyone.
    static const PostgresStatements statements = {
        { "players", "SELECT name, tris_made, solves FROM users ORDER BY name COLLATE \"C\"" },
        { "tris_made_by", "SELECT tris_made FROM users WHERE name = $1" },
        { "solves_of_tris_by", "SELECT solves_of_tris, solves_of_tris_seconds::float8 / nullif(solves_of_tris, 0),"
                               " maker_points FROM users WHERE name = $1" },
        { "solves_by", "SELECT solves, solve_seconds::float8 / nullif(solves, 0), points, gave_up FROM users"
                       " WHERE name = $1" },
        // All time walks the totals beside the accounts down their index; a week adds up its solves.
        { "top_guessers", "SELECT name, points FROM users WHERE points > 0 AND NOT banned AND name <> $1"
                          " ORDER BY points DESC, name COLLATE \"C\" LIMIT $2" },
        { "top_makers", "SELECT name, maker_points FROM users WHERE maker_points > 0 AND NOT banned AND name <> $1"
                        " ORDER BY maker_points DESC, name COLLATE \"C\" LIMIT $2" },
        { "top_guessers_since", "SELECT s.guesser, sum(s.points) AS total FROM solves s"
                                " WHERE s.solved_at >= $3 AND s.guesser <> $1"
                                " AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = s.guesser AND u.banned)"
                                " GROUP BY s.guesser HAVING sum(s.points) > 0"
                                " ORDER BY total DESC, s.guesser COLLATE \"C\" LIMIT $2" },
        { "top_makers_since",
          "SELECT t.maker, sum(s.maker_points) AS total FROM solves s JOIN tris t ON t.id = s.tri_id"
          " WHERE s.solved_at >= $3 AND t.maker <> $1"
          " AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned)"
          " GROUP BY t.maker HAVING sum(s.maker_points) > 0"
          " ORDER BY total DESC, t.maker COLLATE \"C\" LIMIT $2" },
    };
    return statements;
}

std::unique_ptr<ScoreStore> PostgresScores (PostgresStorage& storage)
{
    return std::make_unique<PostgresScoreStore> (storage);
}

std::vector<PlayerSummary> PostgresScoreStore::players()
{
    std::vector<PlayerSummary> all;
    for (const auto& row : storage.query ("players"))
        all.push_back ({ row[0].as<std::string>(), row[1].as<std::int64_t>(), row[2].as<std::int64_t>() });
    return all;
}

std::int64_t PostgresScoreStore::trisMadeBy (const std::string& maker)
{
    const auto result = storage.query ("tris_made_by", maker);
    // The name may be unknown, in which case there is no row to read.
    return result.empty() ? 0 : result[0][0].as<std::int64_t>();
}

SolveSummary PostgresScoreStore::solvesOfTrisBy (const std::string& maker)
{
    return SummaryOf (storage.query ("solves_of_tris_by", maker));
}

GuessSummary PostgresScoreStore::solvesBy (const std::string& guesser)
{
    const auto result = storage.query ("solves_by", guesser);
    // solves_by adds the give-ups as a fourth column after the three SummaryOf reads. The empty
    // check is repeated because SummaryOf handles only its own part.
    return { SummaryOf (result), result.empty() ? 0 : result[0][3].as<std::int64_t>() };
}

std::vector<Scorer> PostgresScoreStore::topScorers (ScoreRole role, std::optional<std::int64_t> since, int limit,
                                                    const std::string& excluded)
{
    const bool guessers = role == ScoreRole::guesser;
    // The time bound is inclusive and goes last to match $3. Without it the running totals are
    // used, with it only solves from that time on count: a player with 50 points in all, 10 of
    // them since then, ranks with 10.
    const auto result =
        since ? storage.query (guessers ? "top_guessers_since" : "top_makers_since", excluded, limit, *since)
              : storage.query (guessers ? "top_guessers" : "top_makers", excluded, limit);
    std::vector<Scorer> top;
    // Rows arrive ranked already, and there may be fewer than limit.
    for (const auto& row : result)
        top.push_back ({ row[0].as<std::string>(), row[1].as<std::int64_t>() });
    return top;
}

} // namespace prismara
