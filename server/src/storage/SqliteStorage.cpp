#include "storage/SqliteStorage.h"

#include "domain/Clock.h"
#include "domain/StorageError.h"

#include <filesystem>

namespace prismara
{

namespace
{

std::string databasePath (const std::string& directory)
{
    std::error_code error;
    std::filesystem::create_directories (directory, error);
    if (error)
        throw StorageError ("cannot create the data directory " + directory + ": " + error.message());
    return (std::filesystem::path (directory) / SqliteStorage::fileName).string();
}

bool sessionExists (SqliteConnection& db, const std::string& username, const std::string& address,
                    std::int64_t notBefore)
{
    bool found = false;
    db.statement ("SELECT 1 FROM sessions WHERE username = ? AND address = ? AND created_at >= ? LIMIT 1")
        .bind (username, address, notBefore)
        .forEachRow ([&] (auto&) { found = true; });
    return found;
}

// An operator may have removed the Tri since the server last read it.
bool triExists (SqliteConnection& db, std::int64_t triId)
{
    bool found = false;
    db.statement ("SELECT 1 FROM tris WHERE id = ?").bind (triId).forEachRow ([&] (auto&) { found = true; });
    return found;
}

// A player other than the maker answering a Tri is one more guesser the first time, and a
// wrong answer before solving it is one more wrong answer.
void countForDifficulty (SqliteConnection& db, const Attempt& attempt)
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

PublicTri publicTriOf (const SqliteStatement& row)
{
    return { row.integer (0),
             row.text (1),
             row.text (2),
             { row.integer (3), row.integer (4), row.integer (5), row.integer (6) } };
}

} // namespace

// Borrows an idle read connection for one call and puts it back afterwards.
class SqliteStorage::ReaderLease
{
public:
    explicit ReaderLease (SqliteStorage& storage) : storage (storage)
    {
        {
            std::lock_guard<std::mutex> lock (storage.readersMutex);
            if (! storage.idleReaders.empty())
            {
                connection = std::move (storage.idleReaders.back());
                storage.idleReaders.pop_back();
            }
        }
        if (! connection)
            connection = std::make_unique<SqliteConnection> (storage.path);
    }

    ~ReaderLease()
    {
        std::lock_guard<std::mutex> lock (storage.readersMutex);
        storage.idleReaders.push_back (std::move (connection));
    }

    SqliteConnection& operator*() { return *connection; }

private:
    SqliteStorage& storage;
    std::unique_ptr<SqliteConnection> connection;
};

SqliteStorage::SqliteStorage (const std::string& directory, std::uintmax_t walLimitBytes, CommitObserver observeCommits)
    : path (databasePath (directory)), writer (path, walLimitBytes, std::move (observeCommits))
{
}

bool SqliteStorage::addUser (const std::string& name, const std::string& nameKey, const std::string& passwordHash)
{
    bool added = false;
    writer.run (
        [&] (SqliteConnection& db)
        {
            db.statement ("INSERT INTO users (name, name_key, password_hash, created_at) VALUES (?, ?, ?, ?)"
                          " ON CONFLICT DO NOTHING")
                .bind (name, nameKey, passwordHash, secondsSinceEpoch())
                .run();
            added = db.changes() == 1;
        });
    return added;
}

void SqliteStorage::putUser (const std::string& name, const std::string& passwordHash)
{
    writer.run (
        [&] (SqliteConnection& db)
        {
            db.statement ("INSERT INTO users (name, password_hash, created_at) VALUES (?, ?, ?)"
                          " ON CONFLICT (name) DO UPDATE SET password_hash = excluded.password_hash")
                .bind (name, passwordHash, secondsSinceEpoch())
                .run();
        });
}

std::optional<std::string> SqliteStorage::passwordHash (const std::string& name)
{
    ReaderLease db (*this);
    std::optional<std::string> hash;
    (*db)
        .statement ("SELECT password_hash FROM users WHERE name = ?")
        .bind (name)
        .forEachRow ([&] (auto& row) { hash = row.text (0); });
    return hash;
}

bool SqliteStorage::setBanned (const std::string& name, bool banned)
{
    bool found = false;
    writer.run (
        [&] (SqliteConnection& db)
        {
            db.statement ("UPDATE users SET banned = ? WHERE name = ?").bind (std::int64_t{ banned }, name).run();
            found = db.changes() == 1;
            if (found && banned)
                db.statement ("DELETE FROM sessions WHERE username = ?").bind (name).run();
        });
    return found;
}

bool SqliteStorage::isBanned (const std::string& name)
{
    return count ("SELECT banned FROM users WHERE name = ?", name) != 0;
}

std::vector<std::string> SqliteStorage::namesWithoutKey()
{
    ReaderLease db (*this);
    std::vector<std::string> names;
    (*db)
        .statement ("SELECT name FROM users WHERE name_key IS NULL ORDER BY created_at, name")
        .bind()
        .forEachRow ([&] (auto& row) { names.push_back (row.text (0)); });
    return names;
}

void SqliteStorage::addNameKeys (const std::vector<std::pair<std::string, std::string>>& namesAndKeys)
{
    writer.run (
        [&] (SqliteConnection& db)
        {
            for (const auto& [name, key] : namesAndKeys)
                db.statement ("UPDATE OR IGNORE users SET name_key = ? WHERE name = ? AND name_key IS NULL")
                    .bind (key, name)
                    .run();
        });
}

bool SqliteStorage::openSession (const Session& session, bool replaceOthers)
{
    bool opened = false;
    // One writer does every write in turn, so no ban commits between this read and the insert.
    writer.run (
        [&] (SqliteConnection& db)
        {
            bool banned = false;
            db.statement ("SELECT banned FROM users WHERE name = ?")
                .bind (session.username)
                .forEachRow ([&] (auto& row) { banned = row.integer (0) != 0; });
            opened = ! banned;
            if (banned)
                return;
            if (replaceOthers)
                db.statement ("DELETE FROM sessions WHERE username = ?").bind (session.username).run();
            db.statement ("INSERT INTO sessions (username, device_id, address, created_at) VALUES (?, ?, ?, ?)"
                          " ON CONFLICT (username, device_id)"
                          " DO UPDATE SET address = excluded.address, created_at = excluded.created_at")
                .bind (session.username, session.deviceId, session.address, secondsSinceEpoch())
                .run();
        });
    return opened;
}

bool SqliteStorage::closeSession (const std::string& username, const std::string& deviceId, const std::string& address)
{
    bool closed = false;
    writer.run (
        [&] (SqliteConnection& db)
        {
            db.statement ("DELETE FROM sessions WHERE username = ? AND address = ? AND device_id IN (?, '')")
                .bind (username, address, deviceId)
                .run();
            closed = db.changes() > 0;
        });
    return closed;
}

bool SqliteStorage::hasSession (const std::string& username, const std::string& address, std::int64_t notBefore)
{
    ReaderLease db (*this);
    return sessionExists (*db, username, address, notBefore);
}

std::optional<std::string> SqliteStorage::onlyPlayerAt (const std::string& address, std::int64_t notBefore)
{
    ReaderLease db (*this);
    std::vector<std::string> names;
    (*db)
        .statement ("SELECT DISTINCT username FROM sessions WHERE address = ? AND created_at >= ? LIMIT 2")
        .bind (address, notBefore)
        .forEachRow ([&] (auto& row) { names.push_back (row.text (0)); });
    if (names.size() != 1)
        return std::nullopt;
    return names.front();
}

std::int64_t SqliteStorage::liveSessionCount (std::int64_t notBefore)
{
    ReaderLease db (*this);
    std::int64_t sessions = 0;
    (*db)
        .statement ("SELECT count(*) FROM sessions WHERE created_at >= ?")
        .bind (notBefore)
        .forEachRow ([&] (auto& row) { sessions = row.integer (0); });
    return sessions;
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
                .bind (maker, subjectId, data, secondsSinceEpoch())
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
                    "   AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned = 1)"
                    "   ORDER BY solves, id DESC LIMIT ?2)"
                    " UNION ALL SELECT id, solves FROM (SELECT id, solves, maker FROM tris"
                    "     WHERE id >= CAST((SELECT max(id) FROM tris) * ?3 AS INTEGER) ORDER BY id LIMIT ?2) t"
                    "   WHERE maker <> ?1"
                    "   AND NOT EXISTS (SELECT 1 FROM solves s WHERE s.tri_id = t.id AND s.guesser = ?1)"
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
        .forEachRow ([&] (auto& row) { recent.push_back (publicTriOf (row)); });
    return recent;
}

std::optional<PublicTri> SqliteStorage::publicTri (std::int64_t id)
{
    ReaderLease db (*this);
    std::optional<PublicTri> found;
    (*db)
        .statement (std::string (publicTris) + " AND id = ?")
        .bind (id)
        .forEachRow ([&] (auto& row) { found = publicTriOf (row); });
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
                          " solves_of_tris_seconds = solves_of_tris_seconds - t.solve_seconds"
                          " FROM tris t WHERE t.id = ? AND users.name = t.maker")
                .bind (id)
                .run();
            found = db.changes() == 1;
            if (! found)
                return;
            db.statement ("UPDATE users SET solves = solves - 1, solve_seconds = solve_seconds - s.time_spent"
                          " FROM solves s WHERE s.tri_id = ? AND users.name = s.guesser")
                .bind (id)
                .run();
            db.statement ("DELETE FROM attempts WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM solves WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM tri_guessers WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM tris WHERE id = ?").bind (id).run();
        });
    return found;
}

AttemptOutcome SqliteStorage::addAttempt (const Attempt& attempt, const std::string& address, std::int64_t notBefore)
{
    auto outcome = AttemptOutcome::noSession;
    writer.run (
        [&] (SqliteConnection& db)
        {
            if (! sessionExists (db, attempt.guesser, address, notBefore))
                return;
            if (! triExists (db, attempt.triId))
            {
                outcome = AttemptOutcome::noSuchTri;
                return;
            }
            db.statement (
                  "INSERT INTO attempts (tri_id, guesser, answer, correct, time_spent, hints, tries, created_at)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                .bind (attempt.triId, attempt.guesser, attempt.answer, std::int64_t{ attempt.correct },
                       attempt.timeSpent, attempt.hints, attempt.tries, secondsSinceEpoch())
                .run();
            countForDifficulty (db, attempt);
            if (attempt.correct)
            {
                db.statement ("INSERT INTO solves (tri_id, guesser, time_spent)"
                              " SELECT id, ?, ? FROM tris WHERE id = ? AND maker <> ? ON CONFLICT DO NOTHING")
                    .bind (attempt.guesser, attempt.timeSpent, attempt.triId, attempt.guesser)
                    .run();
                if (db.changes() == 1)
                {
                    db.statement ("UPDATE tris SET solves = solves + 1, solve_seconds = solve_seconds + ? WHERE id = ?")
                        .bind (attempt.timeSpent, attempt.triId)
                        .run();
                    db.statement ("UPDATE users SET solves = solves + 1, solve_seconds = solve_seconds + ?"
                                  " WHERE name = ?")
                        .bind (attempt.timeSpent, attempt.guesser)
                        .run();
                    db.statement ("UPDATE users SET solves_of_tris = solves_of_tris + 1,"
                                  " solves_of_tris_seconds = solves_of_tris_seconds + ?"
                                  " WHERE name = (SELECT maker FROM tris WHERE id = ?)")
                        .bind (attempt.timeSpent, attempt.triId)
                        .run();
                }
            }
            outcome = AttemptOutcome::recorded;
        });
    return outcome;
}

std::int64_t SqliteStorage::trisMadeBy (const std::string& maker)
{
    return count ("SELECT tris_made FROM users WHERE name = ?", maker);
}

SolveSummary SqliteStorage::solvesOfTrisBy (const std::string& maker)
{
    return solveSummary ("SELECT solves_of_tris, 1.0 * solves_of_tris_seconds / nullif(solves_of_tris, 0)"
                         " FROM users WHERE name = ?",
                         maker);
}

SolveSummary SqliteStorage::solvesBy (const std::string& guesser)
{
    return solveSummary ("SELECT solves, 1.0 * solve_seconds / nullif(solves, 0) FROM users WHERE name = ?", guesser);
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
        });
    return summary;
}

LimitBook& SqliteStorage::limits()
{
    return limitBook;
}

} // namespace prismara
