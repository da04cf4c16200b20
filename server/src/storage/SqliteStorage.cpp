#include "storage/SqliteStorage.h"

#include "domain/Clock.h"
#include "domain/StorageError.h"
#include "storage/SqliteStorageInternals.h"

#include <filesystem>

namespace prismara
{

namespace
{

std::string DatabasePath (const std::string& directory)
{
    std::error_code error;
    std::filesystem::create_directories (directory, error);
    if (error)
        throw StorageError ("cannot create the data directory " + directory + ": " + error.message());
    return (std::filesystem::path (directory) / SqliteStorage::fileName).string();
}

// An operator may have removed the Tri since the server last read it.
bool TriExists (SqliteConnection& db, std::int64_t triId)
{
    bool found = false;
    db.statement ("SELECT 1 FROM tris WHERE id = ?").bind (triId).forEachRow ([&] (auto&) { found = true; });
    return found;
}

// A player other than the maker answering a Tri is one more guesser the first time, and a
// wrong answer before solving it is one more wrong answer.
void CountForDifficulty (SqliteConnection& db, const Attempt& attempt)
{
    db.statement ("INSERT INTO tri_guessers (tri_id, guesser)"
                  " SELECT id, ? FROM tris WHERE id = ? AND maker <> ? ON CONFLICT DO NOTHING")
        .bind (attempt.guesser, attempt.triId, attempt.guesser)
        .run();
    if (db.changes() == 1)
        db.statement ("UPDATE tris SET guessers = guessers + 1 WHERE id = ?").bind (attempt.triId).run();
    if (! attempt.correct)
        db.statement ("UPDATE tris SET wrong_answers = wrong_answers + 1 WHERE id = ? AND maker <> ?"
                      " AND NOT EXISTS (SELECT 1 FROM solves WHERE tri_id = ? AND guesser = ?)")
            .bind (attempt.triId, attempt.guesser, attempt.triId, attempt.guesser)
            .run();
}

// The Tris of makers who are not banned, in the columns that publicTriOf reads.
constexpr const char* publicTris = "SELECT id, maker, data, guessers, solves, wrong_answers, solve_seconds"
                                   " FROM tris t WHERE NOT EXISTS"
                                   " (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned = 1)";

PublicTri PublicTriOf (const SqliteStatement& row)
{
    return { row.integer (0),
             row.text (1),
             row.text (2),
             { row.integer (3), row.integer (4), row.integer (5), row.integer (6) } };
}

} // namespace

SqliteStorage::SqliteStorage (const std::string& directory, std::uintmax_t walLimitBytes, CommitObserver observeCommits)
    : path (DatabasePath (directory)), writer (path, walLimitBytes, std::move (observeCommits))
{
}

void SqliteStorage::addMissingSubjects (const std::vector<std::string>& words)
{
    writer.run (
        [&] (SqliteConnection& db)
        {
            for (const auto& word : words)
                db.statement ("INSERT INTO subjects (word) VALUES (?) ON CONFLICT (word) DO NOTHING").bind (word).run();
        });
}

std::vector<Subject> SqliteStorage::subjects()
{
    ReaderLease db (*this);
    std::vector<Subject> all;
    (*db)
        .statement ("SELECT id, word FROM subjects ORDER BY id")
        .bind()
        .forEachRow (
            [&] (auto& row) {
                all.push_back ({ row.integer (0), row.text (1) });
            });
    return all;
}

std::vector<PlayerSummary> SqliteStorage::players()
{
    ReaderLease db (*this);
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

std::vector<TriSummary> SqliteStorage::tris()
{
    ReaderLease db (*this);
    std::vector<TriSummary> all;
    (*db)
        .statement ("SELECT t.id, t.maker, s.word, t.guessers, t.solves, t.wrong_answers, t.solve_seconds"
                    " FROM tris t JOIN subjects s ON s.id = t.subject_id ORDER BY t.id DESC")
        .bind()
        .forEachRow (
            [&] (auto& row)
            {
                all.push_back ({ row.integer (0),
                                 row.text (1),
                                 row.text (2),
                                 { row.integer (3), row.integer (4), row.integer (5), row.integer (6) } });
            });
    return all;
}

std::int64_t SqliteStorage::addTri (const std::string& maker, std::int64_t subjectId, const std::string& data)
{
    std::int64_t id = 0;
    writer.run (
        [&] (SqliteConnection& db)
        {
            db.statement ("INSERT INTO tris (maker, subject_id, data, created_at) VALUES (?, ?, ?, ?)")
                .bind (maker, subjectId, data, SecondsSinceEpoch())
                .run();
            id = db.lastInsertId();
            db.statement ("UPDATE users SET tris_made = tris_made + 1 WHERE name = ?").bind (maker).run();
        });
    return id;
}

std::optional<StoredTri> SqliteStorage::tri (std::int64_t id)
{
    ReaderLease db (*this);
    std::optional<StoredTri> found;
    (*db)
        .statement ("SELECT id, maker, subject_id, data FROM tris WHERE id = ?")
        .bind (id)
        .forEachRow (
            [&] (auto& row) {
                found = StoredTri{ row.integer (0), row.text (1), row.integer (2), row.text (3) };
            });
    return found;
}

std::vector<TriCandidate> SqliteStorage::guessCandidates (int limit, double startShare, const std::string& excluded)
{
    ReaderLease db (*this);
    std::vector<TriCandidate> candidates;
    (*db)
        .statement ("SELECT * FROM (SELECT id, solves FROM tris t WHERE maker <> ?1"
                    "   AND NOT EXISTS (SELECT 1 FROM solves s WHERE s.tri_id = t.id AND s.guesser = ?1)"
                    "   AND NOT EXISTS (SELECT 1 FROM tri_help h WHERE h.tri_id = t.id AND h.guesser = ?1"
                    "                   AND h.gave_up = 1)"
                    "   AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned = 1)"
                    "   ORDER BY solves, id DESC LIMIT ?2)"
                    " UNION ALL SELECT id, solves FROM (SELECT id, solves, maker FROM tris"
                    "     WHERE id >= CAST((SELECT max(id) FROM tris) * ?3 AS INTEGER) ORDER BY id LIMIT ?2) t"
                    "   WHERE maker <> ?1"
                    "   AND NOT EXISTS (SELECT 1 FROM solves s WHERE s.tri_id = t.id AND s.guesser = ?1)"
                    "   AND NOT EXISTS (SELECT 1 FROM tri_help h WHERE h.tri_id = t.id AND h.guesser = ?1"
                    "                   AND h.gave_up = 1)"
                    "   AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned = 1)")
        .bind (excluded, std::int64_t{ limit }, startShare)
        .forEachRow (
            [&] (auto& row) {
                candidates.push_back ({ row.integer (0), row.integer (1) });
            });
    return candidates;
}

std::optional<TriCounts> SqliteStorage::triCounts (std::int64_t id)
{
    ReaderLease db (*this);
    std::optional<TriCounts> counts;
    (*db)
        .statement ("SELECT guessers, solves, wrong_answers, solve_seconds FROM tris WHERE id = ?")
        .bind (id)
        .forEachRow (
            [&] (auto& row) {
                counts = TriCounts{ row.integer (0), row.integer (1), row.integer (2), row.integer (3) };
            });
    return counts;
}

// Walks the primary key down and stops after limit rows; each banned maker is a probe into users.
std::vector<PublicTri> SqliteStorage::recentPublicTris (int limit)
{
    ReaderLease db (*this);
    std::vector<PublicTri> recent;
    (*db)
        .statement (std::string (publicTris) + " ORDER BY id DESC LIMIT ?")
        .bind (std::int64_t{ limit })
        .forEachRow ([&] (auto& row) { recent.push_back (PublicTriOf (row)); });
    return recent;
}

std::optional<PublicTri> SqliteStorage::publicTri (std::int64_t id)
{
    ReaderLease db (*this);
    std::optional<PublicTri> found;
    (*db)
        .statement (std::string (publicTris) + " AND id = ?")
        .bind (id)
        .forEachRow ([&] (auto& row) { found = PublicTriOf (row); });
    return found;
}

bool SqliteStorage::removeTri (std::int64_t id)
{
    bool found = false;
    writer.run (
        [&] (SqliteConnection& db)
        {
            // The maker's counts lose the Tri and its solves; no row changed means no such Tri.
            db.statement ("UPDATE users SET tris_made = tris_made - 1, solves_of_tris = solves_of_tris - t.solves,"
                          " solves_of_tris_seconds = solves_of_tris_seconds - t.solve_seconds,"
                          " maker_points = maker_points"
                          "   - (SELECT coalesce(sum(maker_points), 0) FROM solves WHERE tri_id = t.id)"
                          " FROM tris t WHERE t.id = ? AND users.name = t.maker")
                .bind (id)
                .run();
            found = db.changes() == 1;
            if (! found)
                return;
            db.statement (
                  "UPDATE users SET solves = solves - 1, solve_seconds = solve_seconds - s.time_spent,"
                  " points = users.points - s.points FROM solves s WHERE s.tri_id = ? AND users.name = s.guesser")
                .bind (id)
                .run();
            db.statement ("UPDATE users SET gave_up = users.gave_up - 1"
                          " FROM tri_help h WHERE h.tri_id = ? AND h.gave_up = 1 AND users.name = h.guesser")
                .bind (id)
                .run();
            db.statement ("DELETE FROM tri_help WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM attempts WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM solves WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM tri_guessers WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM tris WHERE id = ?").bind (id).run();
        });
    return found;
}

// One process owns the file, so the session is read and the quotas are taken in its memory
// before the write, which checks the session again.
AttemptRecording SqliteStorage::addAttempt (const Attempt& attempt, const std::string& address, std::int64_t notBefore,
                                            const AttemptQuotas& quotas)
{
    if (! hasSession (attempt.guesser, address, notBefore))
        return { AttemptOutcome::noSession };
    if (const auto refused = limitBook.take (quotas.quotas, quotas.now))
        return { AttemptOutcome::limited, *refused };
    auto outcome = AttemptOutcome::noSession;
    writer.run (
        [&] (SqliteConnection& db)
        {
            if (! SessionExists (db, attempt.guesser, address, notBefore))
                return;
            if (! TriExists (db, attempt.triId))
            {
                outcome = AttemptOutcome::noSuchTri;
                return;
            }
            db.statement ("INSERT INTO attempts (tri_id, guesser, answer, correct, time_spent, hints, tries,"
                          " close_answer, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .bind (attempt.triId, attempt.guesser, attempt.answer, std::int64_t{ attempt.correct },
                       attempt.timeSpent, attempt.hints, attempt.tries, std::int64_t{ attempt.close },
                       SecondsSinceEpoch())
                .run();
            CountForDifficulty (db, attempt);
            if (attempt.correct)
            {
                db.statement ("INSERT INTO solves (tri_id, guesser, time_spent, points, maker_points, solved_at)"
                              " SELECT id, ?, ?, ?, ?, ? FROM tris WHERE id = ? AND maker <> ?"
                              " ON CONFLICT DO NOTHING")
                    .bind (attempt.guesser, attempt.timeSpent, attempt.points, attempt.makerPoints, SecondsSinceEpoch(),
                           attempt.triId, attempt.guesser)
                    .run();
                if (db.changes() == 1)
                {
                    db.statement ("UPDATE tris SET solves = solves + 1, solve_seconds = solve_seconds + ? WHERE id = ?")
                        .bind (attempt.timeSpent, attempt.triId)
                        .run();
                    db.statement ("UPDATE users SET solves = solves + 1, solve_seconds = solve_seconds + ?,"
                                  " points = points + ? WHERE name = ?")
                        .bind (attempt.timeSpent, attempt.points, attempt.guesser)
                        .run();
                    db.statement (
                          "UPDATE users SET solves_of_tris = solves_of_tris + 1,"
                          " solves_of_tris_seconds = solves_of_tris_seconds + ?, maker_points = maker_points + ?"
                          " WHERE name = (SELECT maker FROM tris WHERE id = ?)")
                        .bind (attempt.timeSpent, attempt.makerPoints, attempt.triId)
                        .run();
                }
            }
            outcome = AttemptOutcome::recorded;
        });
    return { outcome };
}

std::optional<GuessHistory> SqliteStorage::guessHistory (std::int64_t triId, const std::string& guesser)
{
    ReaderLease db (*this);
    std::optional<GuessHistory> history;
    (*db)
        .statement ("SELECT t.guessers, t.solves, t.wrong_answers, t.solve_seconds,"
                    " coalesce(h.hints, 0), coalesce(h.gave_up, 0),"
                    " (SELECT count(*) FROM attempts a WHERE a.tri_id = t.id AND a.guesser = ?1 AND a.correct = 0)"
                    " FROM tris t LEFT JOIN tri_help h ON h.tri_id = t.id AND h.guesser = ?1 WHERE t.id = ?2")
        .bind (guesser, triId)
        .forEachRow (
            [&] (auto& row)
            {
                history = GuessHistory{ row.integer (4),
                                        row.integer (5) != 0,
                                        row.integer (6),
                                        { row.integer (0), row.integer (1), row.integer (2), row.integer (3) } };
            });
    return history;
}

template <typename Help>
HelpOutcome SqliteStorage::helpWith (std::int64_t triId, const std::string& guesser, const std::string& address,
                                     std::int64_t notBefore, Help&& help)
{
    auto outcome = HelpOutcome::noSession;
    writer.run (
        [&] (SqliteConnection& db)
        {
            if (! SessionExists (db, guesser, address, notBefore))
                return;
            std::optional<std::string> maker;
            db.statement ("SELECT maker FROM tris WHERE id = ?")
                .bind (triId)
                .forEachRow ([&] (auto& row) { maker = row.text (0); });
            if (! maker)
                outcome = HelpOutcome::noSuchTri;
            else if (*maker == guesser)
                outcome = HelpOutcome::ownTri;
            else
            {
                db.statement ("INSERT INTO tri_help (tri_id, guesser) VALUES (?, ?) ON CONFLICT DO NOTHING")
                    .bind (triId, guesser)
                    .run();
                help (db);
                outcome = HelpOutcome::given;
            }
        });
    return outcome;
}

HintCount SqliteStorage::addHint (std::int64_t triId, const std::string& guesser, const std::string& address,
                                  std::int64_t notBefore, std::int64_t mostHints)
{
    std::int64_t hints = 0;
    const auto outcome = helpWith (triId, guesser, address, notBefore,
                                   [&] (SqliteConnection& db)
                                   {
                                       db.statement ("UPDATE tri_help SET hints = min(hints + 1, ?)"
                                                     " WHERE tri_id = ? AND guesser = ? RETURNING hints")
                                           .bind (mostHints, triId, guesser)
                                           .forEachRow ([&] (auto& row) { hints = row.integer (0); });
                                   });
    return { outcome, hints };
}

HelpOutcome SqliteStorage::giveUp (std::int64_t triId, const std::string& guesser, const std::string& address,
                                   std::int64_t notBefore)
{
    return helpWith (triId, guesser, address, notBefore,
                     [&] (SqliteConnection& db)
                     {
                         db.statement ("UPDATE tri_help SET gave_up = 1 WHERE tri_id = ?1 AND guesser = ?2"
                                       " AND gave_up = 0"
                                       " AND NOT EXISTS (SELECT 1 FROM solves WHERE tri_id = ?1 AND guesser = ?2)")
                             .bind (triId, guesser)
                             .run();
                         if (db.changes() == 0)
                             return;
                         db.statement ("UPDATE users SET gave_up = gave_up + 1 WHERE name = ?").bind (guesser).run();
                         // A guesser who gave up is one who did not solve it.
                         db.statement (
                               "INSERT INTO tri_guessers (tri_id, guesser) VALUES (?, ?) ON CONFLICT DO NOTHING")
                             .bind (triId, guesser)
                             .run();
                         if (db.changes() == 1)
                             db.statement ("UPDATE tris SET guessers = guessers + 1 WHERE id = ?").bind (triId).run();
                     });
}

std::vector<Scorer> SqliteStorage::topScorers (ScoreRole role, std::optional<std::int64_t> since, int limit,
                                               const std::string& excluded)
{
    const bool guessers = role == ScoreRole::guesser;
    const std::string points = guessers ? "points" : "maker_points";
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
    ReaderLease db (*this);
    auto& statement = (*db).statement (sql);
    if (since)
        statement.bind (excluded, std::int64_t{ limit }, *since);
    else
        statement.bind (excluded, std::int64_t{ limit });
    std::vector<Scorer> top;
    statement.forEachRow ([&] (auto& row) { top.push_back ({ row.text (0), row.integer (1) }); });
    return top;
}

std::int64_t SqliteStorage::trisMadeBy (const std::string& maker)
{
    return count ("SELECT tris_made FROM users WHERE name = ?", maker);
}

SolveSummary SqliteStorage::solvesOfTrisBy (const std::string& maker)
{
    return solveSummary ("SELECT solves_of_tris, 1.0 * solves_of_tris_seconds / nullif(solves_of_tris, 0),"
                         " maker_points FROM users WHERE name = ?",
                         maker);
}

GuessSummary SqliteStorage::solvesBy (const std::string& guesser)
{
    return { solveSummary ("SELECT solves, 1.0 * solve_seconds / nullif(solves, 0), points FROM users WHERE name = ?",
                           guesser),
             count ("SELECT gave_up FROM users WHERE name = ?", guesser) };
}

std::int64_t SqliteStorage::count (const std::string& sql, const std::string& key)
{
    ReaderLease db (*this);
    std::int64_t total = 0;
    (*db).statement (sql).bind (key).forEachRow ([&] (auto& row) { total = row.integer (0); });
    return total;
}

SolveSummary SqliteStorage::solveSummary (const std::string& sql, const std::string& key)
{
    ReaderLease db (*this);
    SolveSummary summary;
    (*db).statement (sql).bind (key).forEachRow (
        [&] (auto& row)
        {
            summary.solved = row.integer (0);
            if (! row.isNull (1))
                summary.averageSeconds = row.real (1);
            summary.points = row.integer (2);
        });
    return summary;
}

LimitBook& SqliteStorage::limits()
{
    return limitBook;
}

} // namespace prismara
