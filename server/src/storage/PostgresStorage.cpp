#include "storage/PostgresStorage.h"

#include "domain/Clock.h"
#include "domain/StorageError.h"
#include "storage/Migrations.h"
#include "storage/PostgresStorageInternals.h"

#include <algorithm>
#include <chrono>
#include <pqxx/pqxx>

namespace prismara
{

namespace
{

// Any number for the advisory lock that keeps two starting servers from migrating at once.
constexpr long migrationLockKey = 0x5072697300;

const std::pair<const char*, const char*> statements[] = {
    { "add_user", "INSERT INTO users (name, name_key, password_hash, created_at) VALUES ($1, $2, $3, $4)"
                  " ON CONFLICT DO NOTHING" },
    { "put_user", "INSERT INTO users (name, password_hash, created_at) VALUES ($1, $2, $3)"
                  " ON CONFLICT (name) DO UPDATE SET password_hash = excluded.password_hash" },
    { "password_hash", "SELECT password_hash FROM users WHERE name = $1" },
    { "names_without_key", "SELECT name FROM users WHERE name_key IS NULL ORDER BY created_at, name" },
    { "add_name_key", "UPDATE users SET name_key = $2 WHERE name = $1 AND name_key IS NULL"
                      " AND NOT EXISTS (SELECT 1 FROM users WHERE name_key = $2)" },
    { "set_banned", "UPDATE users SET banned = $2 WHERE name = $1" },
    { "is_banned", "SELECT banned FROM users WHERE name = $1" },
    // The share lock waits for a ban under way and holds off one that starts later until the
    // session is committed, so the ban's own deletion of sessions sees it.
    { "lock_unbanned", "SELECT 1 FROM users WHERE name = $1 AND NOT banned FOR SHARE" },
    { "end_sessions", "DELETE FROM sessions WHERE username = $1" },
    { "open_session", "INSERT INTO sessions (username, device_id, address, created_at) VALUES ($1, $2, $3, $4)"
                      " ON CONFLICT (username, device_id)"
                      " DO UPDATE SET address = excluded.address, created_at = excluded.created_at" },
    { "close_session", "DELETE FROM sessions WHERE username = $1 AND address = $3 AND device_id IN ($2, '')" },
    { "has_session", "SELECT 1 FROM sessions WHERE username = $1 AND address = $2 AND created_at >= $3 LIMIT 1" },
    { "add_subject", "INSERT INTO subjects (word) VALUES ($1) ON CONFLICT (word) DO NOTHING" },
    { "subjects", "SELECT id, word FROM subjects ORDER BY id" },
    { "add_tri",
      "WITH made AS (INSERT INTO tris (maker, subject_id, data, created_at) VALUES ($1, $2, $3, $4)"
      "   RETURNING id, maker)"
      ", counted AS (UPDATE users SET tris_made = users.tris_made + 1 FROM made WHERE users.name = made.maker)"
      " SELECT id FROM made" },
    { "tri", "SELECT id, maker, subject_id, data FROM tris WHERE id = $1" },
    { "live_sessions", "SELECT count(*) FROM sessions WHERE created_at >= $1" },
    { "only_players_at", "SELECT DISTINCT username FROM sessions WHERE address = $1 AND created_at >= $2 LIMIT 2" },
    { "guess_candidates", "(SELECT id, solves FROM tris t WHERE maker <> $1"
                          "   AND NOT EXISTS (SELECT 1 FROM solves s WHERE s.tri_id = t.id AND s.guesser = $1)"
                          "   AND NOT EXISTS (SELECT 1 FROM tri_help h WHERE h.tri_id = t.id AND h.guesser = $1"
                          "                   AND h.gave_up)"
                          "   AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned)"
                          "   ORDER BY solves, id DESC LIMIT $2)"
                          // Filtering after the limit keeps the planner from merging with all of
                          // the player's solves.
                          " UNION ALL (SELECT id, solves FROM (SELECT id, solves, maker FROM tris"
                          "     WHERE id >= ((SELECT max(id) FROM tris) * $3::float8)::bigint ORDER BY id LIMIT $2) t"
                          "   WHERE maker <> $1"
                          "   AND NOT EXISTS (SELECT 1 FROM solves s WHERE s.tri_id = t.id AND s.guesser = $1)"
                          "   AND NOT EXISTS (SELECT 1 FROM tri_help h WHERE h.tri_id = t.id AND h.guesser = $1"
                          "                   AND h.gave_up)"
                          "   AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned))" },
    { "players", "SELECT name, tris_made, solves FROM users ORDER BY name COLLATE \"C\"" },
    { "tris", "SELECT t.id, t.maker, s.word, t.guessers, t.solves, t.wrong_answers, t.solve_seconds"
              " FROM tris t JOIN subjects s ON s.id = t.subject_id ORDER BY t.id DESC" },
    { "tri_counts", "SELECT guessers, solves, wrong_answers, solve_seconds FROM tris WHERE id = $1" },
    // Walks the primary key down and stops after $1 rows; each banned maker is a probe into users.
    { "recent_public_tris", "SELECT id, maker, data, guessers, solves, wrong_answers, solve_seconds FROM tris t"
                            " WHERE NOT EXISTS (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned)"
                            " ORDER BY id DESC LIMIT $1" },
    { "public_tri", "SELECT id, maker, data, guessers, solves, wrong_answers, solve_seconds FROM tris t"
                    " WHERE id = $1 AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned)" },
    // Locked first, so no answer to it is recorded between reading its counts and deleting it.
    { "lock_tri", "SELECT maker, solves, solve_seconds,"
                  " (SELECT coalesce(sum(maker_points), 0) FROM solves WHERE tri_id = $1)"
                  " FROM tris WHERE id = $1 FOR UPDATE" },
    { "unmake_tri", "UPDATE users SET tris_made = tris_made - 1, solves_of_tris = solves_of_tris - $2,"
                    " solves_of_tris_seconds = solves_of_tris_seconds - $3, maker_points = maker_points - $4"
                    " WHERE name = $1" },
    { "unsolve_tri", "UPDATE users SET solves = users.solves - 1, solve_seconds = users.solve_seconds - s.time_spent,"
                     " points = users.points - s.points FROM solves s WHERE s.tri_id = $1 AND users.name = s.guesser" },
    { "take_back_give_ups", "UPDATE users SET gave_up = users.gave_up - 1"
                            " FROM tri_help h WHERE h.tri_id = $1 AND h.gave_up AND users.name = h.guesser" },
    { "delete_tri_help", "DELETE FROM tri_help WHERE tri_id = $1" },
    { "delete_tri_attempts", "DELETE FROM attempts WHERE tri_id = $1" },
    { "delete_tri_solves", "DELETE FROM solves WHERE tri_id = $1" },
    { "delete_tri_guessers", "DELETE FROM tri_guessers WHERE tri_id = $1" },
    { "delete_tri", "DELETE FROM tris WHERE id = $1" },
    { "tris_made_by", "SELECT tris_made FROM users WHERE name = $1" },
    { "solves_of_tris_by", "SELECT solves_of_tris, solves_of_tris_seconds::float8 / nullif(solves_of_tris, 0),"
                           " maker_points FROM users WHERE name = $1" },
    { "solves_by", "SELECT solves, solve_seconds::float8 / nullif(solves, 0), points, gave_up FROM users"
                   " WHERE name = $1" },
    { "guess_history", "SELECT t.guessers, t.solves, t.wrong_answers, t.solve_seconds, coalesce(h.hints, 0),"
                       " coalesce(h.gave_up, FALSE),"
                       " (SELECT count(*) FROM attempts a WHERE a.tri_id = t.id AND a.guesser = $2 AND NOT a.correct)"
                       " FROM tris t LEFT JOIN tri_help h ON h.tri_id = t.id AND h.guesser = $2 WHERE t.id = $1" },
    // Locked, so an operator's removal waits for the help given.
    { "helped_tri_maker", "SELECT maker FROM tris WHERE id = $1 FOR KEY SHARE" },
    { "add_help", "INSERT INTO tri_help (tri_id, guesser) VALUES ($1, $2) ON CONFLICT DO NOTHING" },
    { "add_hint",
      "UPDATE tri_help SET hints = least(hints + 1, $3) WHERE tri_id = $1 AND guesser = $2 RETURNING hints" },
    { "give_up", "UPDATE tri_help SET gave_up = TRUE WHERE tri_id = $1 AND guesser = $2 AND NOT gave_up"
                 " AND NOT EXISTS (SELECT 1 FROM solves WHERE tri_id = $1 AND guesser = $2)" },
    { "count_missed", "WITH met AS (INSERT INTO tri_guessers (tri_id, guesser) VALUES ($1, $2) ON CONFLICT DO NOTHING"
                      "   RETURNING tri_id)"
                      " UPDATE tris SET guessers = guessers + 1 FROM met WHERE tris.id = met.tri_id" },
    { "count_give_up", "UPDATE users SET gave_up = gave_up + 1 WHERE name = $1" },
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
    { "top_makers_since", "SELECT t.maker, sum(s.maker_points) AS total FROM solves s JOIN tris t ON t.id = s.tri_id"
                          " WHERE s.solved_at >= $3 AND t.maker <> $1"
                          " AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned)"
                          " GROUP BY t.maker HAVING sum(s.maker_points) > 0"
                          " ORDER BY total DESC, t.maker COLLATE \"C\" LIMIT $2" },
    { "limit_count_failure", "SELECT limit_count_failure($1::text[], $2::integer[], $3, $4, $5, $6)" },
    { "limit_take_back", "UPDATE limit_counts SET count = count - 1 WHERE key = $1 AND count > 0" },
    // A count of 0 stays until its time, like a key that was never counted.
    { "limit_forget", "UPDATE limit_counts SET count = 0 WHERE key = $1" },
};

void Migrate (pqxx::connection& connection)
{
    pqxx::nontransaction lock (connection);
    lock.exec ("SELECT pg_advisory_lock(" + std::to_string (migrationLockKey) + ")");
    try
    {
        lock.exec ("CREATE TABLE IF NOT EXISTS schema_version ("
                   " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)");
        const auto current = lock.exec ("SELECT coalesce(max(version), 0) FROM schema_version")[0][0].as<int>();
        lock.commit();
        for (const auto& migration : Migrations::pendingAfter ("postgres", current))
        {
            pqxx::work change (connection);
            change.exec (migration.sql);
            change.exec_params ("INSERT INTO schema_version (version, name, applied_at) VALUES ($1, $2, $3)",
                                migration.version, migration.name, SecondsSinceEpoch());
            change.commit();
        }
    }
    catch (...)
    {
        pqxx::nontransaction unlock (connection);
        unlock.exec ("SELECT pg_advisory_unlock(" + std::to_string (migrationLockKey) + ")");
        throw;
    }
    pqxx::nontransaction unlock (connection);
    unlock.exec ("SELECT pg_advisory_unlock(" + std::to_string (migrationLockKey) + ")");
}

// A row of the columns id, maker, data, guessers, solves, wrong_answers, solve_seconds.
PublicTri PublicTriOf (const pqxx::row& row)
{
    return { row[0].as<std::int64_t>(),
             row[1].as<std::string>(),
             row[2].as<std::string>(),
             { row[3].as<std::int64_t>(), row[4].as<std::int64_t>(), row[5].as<std::int64_t>(),
               row[6].as<std::int64_t>() } };
}

// An unknown player has nothing.
SolveSummary SummaryOf (const pqxx::result& result)
{
    SolveSummary summary;
    if (result.empty())
        return summary;
    summary.solved = result[0][0].as<std::int64_t>();
    if (! result[0][1].is_null())
        summary.averageSeconds = result[0][1].as<double>();
    summary.points = result[0][2].as<std::int64_t>();
    return summary;
}

} // namespace

PostgresStorage::PostgresStorage (const std::string& url, int maxConnections, CommitObserver observeCommits)
    : url (url), maxConnections (maxConnections < 1 ? 1 : maxConnections),
      writer ([this] { return connect(); }, std::move (observeCommits)), limitBook (*this, [this] { return connect(); })
{
    withConnection (
        [] (pqxx::connection& connection)
        {
            Migrate (connection);
            return 0;
        });
}

PostgresStorage::~PostgresStorage() = default;

std::unique_ptr<pqxx::connection> PostgresStorage::connect()
{
    try
    {
        auto connection = std::make_unique<pqxx::connection> (url);
        for (const auto& [name, sql] : statements)
            connection->prepare (name, sql);
        return connection;
    }
    catch (const pqxx::failure& error)
    {
        throw StorageError (std::string ("postgres: cannot connect: ") + error.what());
    }
}

void PostgresStorage::addMissingSubjects (const std::vector<std::string>& words)
{
    writer.run (
        [&] (PostgresWriteBatch& batch)
        {
            for (const auto& word : words)
                batch.work().exec_prepared ("add_subject", word);
        });
}

std::vector<Subject> PostgresStorage::subjects()
{
    std::vector<Subject> all;
    for (const auto& row : query ("subjects"))
        all.push_back ({ row[0].as<std::int64_t>(), row[1].as<std::string>() });
    return all;
}

std::vector<PlayerSummary> PostgresStorage::players()
{
    std::vector<PlayerSummary> all;
    for (const auto& row : query ("players"))
        all.push_back ({ row[0].as<std::string>(), row[1].as<std::int64_t>(), row[2].as<std::int64_t>() });
    return all;
}

std::vector<TriSummary> PostgresStorage::tris()
{
    std::vector<TriSummary> all;
    for (const auto& row : query ("tris"))
        all.push_back ({ row[0].as<std::int64_t>(),
                         row[1].as<std::string>(),
                         row[2].as<std::string>(),
                         { row[3].as<std::int64_t>(), row[4].as<std::int64_t>(), row[5].as<std::int64_t>(),
                           row[6].as<std::int64_t>() } });
    return all;
}

std::int64_t PostgresStorage::addTri (const std::string& maker, std::int64_t subjectId, const std::string& data)
{
    std::int64_t id = 0;
    writer.run (
        [&] (PostgresWriteBatch& batch) {
            id = batch.work()
                     .exec_prepared ("add_tri", maker, subjectId, data, SecondsSinceEpoch())[0][0]
                     .as<std::int64_t>();
        });
    return id;
}

std::optional<StoredTri> PostgresStorage::tri (std::int64_t id)
{
    const auto result = query ("tri", id);
    if (result.empty())
        return std::nullopt;
    const auto row = result[0];
    return StoredTri{ row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::int64_t>(),
                      row[3].as<std::string>() };
}

std::vector<TriCandidate> PostgresStorage::guessCandidates (int limit, double startShare, const std::string& excluded)
{
    std::vector<TriCandidate> candidates;
    for (const auto& row : query ("guess_candidates", excluded, limit, startShare))
        candidates.push_back ({ row[0].as<std::int64_t>(), row[1].as<std::int64_t>() });
    return candidates;
}

std::optional<TriCounts> PostgresStorage::triCounts (std::int64_t id)
{
    const auto result = query ("tri_counts", id);
    if (result.empty())
        return std::nullopt;
    const auto row = result[0];
    return TriCounts{ row[0].as<std::int64_t>(), row[1].as<std::int64_t>(), row[2].as<std::int64_t>(),
                      row[3].as<std::int64_t>() };
}

std::vector<PublicTri> PostgresStorage::recentPublicTris (int limit)
{
    std::vector<PublicTri> recent;
    for (const auto& row : query ("recent_public_tris", limit))
        recent.push_back (PublicTriOf (row));
    return recent;
}

std::optional<PublicTri> PostgresStorage::publicTri (std::int64_t id)
{
    const auto result = query ("public_tri", id);
    if (result.empty())
        return std::nullopt;
    return PublicTriOf (result[0]);
}

bool PostgresStorage::removeTri (std::int64_t id)
{
    bool found = false;
    writer.run (
        [&] (PostgresWriteBatch& batch)
        {
            auto& work = batch.work();
            // Answers add to players' counts in an order of their own, so taking counts back
            // row by row beside them could deadlock. Writes of counts wait for this one
            // instead, for as long as it takes; reads go on.
            work.exec ("LOCK TABLE users IN SHARE ROW EXCLUSIVE MODE");
            const auto tri = work.exec_prepared ("lock_tri", id);
            found = ! tri.empty();
            if (! found)
                return;
            work.exec_prepared ("unmake_tri", tri[0][0].as<std::string>(), tri[0][1].as<std::int64_t>(),
                                tri[0][2].as<std::int64_t>(), tri[0][3].as<std::int64_t>());
            work.exec_prepared ("unsolve_tri", id);
            work.exec_prepared ("take_back_give_ups", id);
            for (const auto* statement :
                 { "delete_tri_attempts", "delete_tri_solves", "delete_tri_guessers", "delete_tri_help", "delete_tri" })
                work.exec_prepared (statement, id);
        });
    return found;
}

AttemptRecording PostgresStorage::addAttempt (const Attempt& attempt, const std::string& address,
                                              std::int64_t notBefore, const AttemptQuotas& quotas)
{
    AttemptRecording recording;
    writer.run (
        [&] (PostgresWriteBatch& batch) {
            batch.attempts.push_back ({ &attempt, &address, notBefore, &quotas, &recording });
        });
    return recording;
}

std::int64_t PostgresStorage::trisMadeBy (const std::string& maker)
{
    const auto result = query ("tris_made_by", maker);
    return result.empty() ? 0 : result[0][0].as<std::int64_t>();
}

SolveSummary PostgresStorage::solvesOfTrisBy (const std::string& maker)
{
    return SummaryOf (query ("solves_of_tris_by", maker));
}

GuessSummary PostgresStorage::solvesBy (const std::string& guesser)
{
    const auto result = query ("solves_by", guesser);
    return { SummaryOf (result), result.empty() ? 0 : result[0][3].as<std::int64_t>() };
}

std::optional<GuessHistory> PostgresStorage::guessHistory (std::int64_t triId, const std::string& guesser)
{
    const auto result = query ("guess_history", triId, guesser);
    if (result.empty())
        return std::nullopt;
    const auto row = result[0];
    return GuessHistory{ row[4].as<std::int64_t>(),
                         row[5].as<bool>(),
                         row[6].as<std::int64_t>(),
                         { row[0].as<std::int64_t>(), row[1].as<std::int64_t>(), row[2].as<std::int64_t>(),
                           row[3].as<std::int64_t>() } };
}

template <typename Help>
HelpOutcome PostgresStorage::helpWith (std::int64_t triId, const std::string& guesser, const std::string& address,
                                       std::int64_t notBefore, Help&& help)
{
    auto outcome = HelpOutcome::noSession;
    writer.run (
        [&] (PostgresWriteBatch& batch)
        {
            auto& work = batch.work();
            if (work.exec_prepared ("has_session", guesser, address, notBefore).empty())
                return;
            const auto tri = work.exec_prepared ("helped_tri_maker", triId);
            if (tri.empty())
                outcome = HelpOutcome::noSuchTri;
            else if (tri[0][0].as<std::string>() == guesser)
                outcome = HelpOutcome::ownTri;
            else
            {
                work.exec_prepared ("add_help", triId, guesser);
                help (work);
                outcome = HelpOutcome::given;
            }
        });
    return outcome;
}

HintCount PostgresStorage::addHint (std::int64_t triId, const std::string& guesser, const std::string& address,
                                    std::int64_t notBefore, std::int64_t mostHints)
{
    std::int64_t hints = 0;
    const auto outcome =
        helpWith (triId, guesser, address, notBefore,
                  [&] (pqxx::transaction_base& work)
                  { hints = work.exec_prepared ("add_hint", triId, guesser, mostHints)[0][0].as<std::int64_t>(); });
    return { outcome, hints };
}

HelpOutcome PostgresStorage::giveUp (std::int64_t triId, const std::string& guesser, const std::string& address,
                                     std::int64_t notBefore)
{
    return helpWith (triId, guesser, address, notBefore,
                     [&] (pqxx::transaction_base& work)
                     {
                         if (work.exec_prepared ("give_up", triId, guesser).affected_rows() == 0)
                             return;
                         // Tris before players, in the order the answers update them.
                         work.exec_prepared ("count_missed", triId, guesser);
                         work.exec_prepared ("count_give_up", guesser);
                     });
}

std::vector<Scorer> PostgresStorage::topScorers (ScoreRole role, std::optional<std::int64_t> since, int limit,
                                                 const std::string& excluded)
{
    const bool guessers = role == ScoreRole::guesser;
    const auto result = since ? query (guessers ? "top_guessers_since" : "top_makers_since", excluded, limit, *since)
                              : query (guessers ? "top_guessers" : "top_makers", excluded, limit);
    std::vector<Scorer> top;
    for (const auto& row : result)
        top.push_back ({ row[0].as<std::string>(), row[1].as<std::int64_t>() });
    return top;
}

LimitBook& PostgresStorage::limits()
{
    return limitBook;
}

} // namespace prismara
