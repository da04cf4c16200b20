/*
 * Implements the Tri port on the storage's connections. Queries lease a read connection for the
 * length of the method, while changes go as one job through storage.write, which blocks until the
 * group transaction is committed and rethrows what failed. Each job sits in its own savepoint, so
 * a Tri and the counts kept beside it in users change together or not at all. Results leave the
 * jobs through captured locals, which is sound because write returns only after the job has run.
 */
#include "domain/Clock.h"
#include "storage/SqliteStorageInternals.h"

namespace prismara
{

namespace
{

// The Tris of makers who are not banned, in the columns that publicTriOf reads.
constexpr const char* publicTris = "SELECT id, maker, data, guessers, solves, wrong_answers, solve_seconds"
                                   " FROM tris t WHERE NOT EXISTS"
                                   " (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned = 1)";

// Columns are read by position. Columns 3 to 6 fill the nested counts as guessers, solves, wrong
// answers and seconds, and as all four are integers, a changed order in publicTris would still
// compile and silently swap them.
PublicTri PublicTriOf (const SqliteStatement& row)
{
    return { row.integer (0),
             row.text (1),
             row.text (2),
             { row.integer (3), row.integer (4), row.integer (5), row.integer (6) } };
}

// The Tri stored for the upload this one repeats: by its id when it has one, else by its
// maker's Tris since the upload's repeatsSince (through tris_by_maker_time).
std::optional<std::int64_t> RepeatOf (SqliteConnection& db, const TriUpload& upload)
{
    // Both arms of the choice end in bind, which returns the statement itself, so one reference
    // serves either query. The match by content takes the lowest id, hence the oldest of several
    // equal Tris, and an upload older than repeatsSince no longer counts as the same one.
    std::optional<std::int64_t> stored;
    auto& statement =
        upload.uploadId.empty()
            ? db.statement ("SELECT id FROM tris WHERE maker = ? AND created_at >= ? AND subject_id = ? AND data = ?"
                            " ORDER BY id LIMIT 1")
                  .bind (upload.maker, upload.repeatsSince, upload.subjectId, upload.data)
            : db.statement ("SELECT tri_id FROM tri_uploads WHERE maker = ? AND upload_id = ?")
                  .bind (upload.maker, upload.uploadId);
    statement.forEachRow ([&] (auto& row) { stored = row.integer (0); });
    return stored;
}

// Call it only inside a write job: the insert and the maker's tris_made must stand or fall
// together, and removeTri later takes back exactly the 1 added here.
std::int64_t AddTri (SqliteConnection& db, const std::string& maker, std::int64_t subjectId, const std::string& data)
{
    db.statement ("INSERT INTO tris (maker, subject_id, data, created_at) VALUES (?, ?, ?, ?)")
        .bind (maker, subjectId, data, SecondsSinceEpoch())
        .run();
    // Taken straight after the insert, because a later insert on this connection, such as
    // addUpload's into tri_uploads, can replace the value. Jobs of a batch run one after another,
    // so no other maker's insert comes between.
    const auto id = db.lastInsertId();
    db.statement ("UPDATE users SET tris_made = tris_made + 1 WHERE name = ?").bind (maker).run();
    return id;
}

// Holds no data of its own, only a reference to the storage that owns it, so each call sees what
// is committed at that time.
class SqliteTriStore : public TriStore
{
public:
    explicit SqliteTriStore (SqliteStorage& storage) : storage (storage) {}

    void addMissingSubjects (const std::vector<std::string>& words) override;
    std::vector<Subject> subjects() override;
    std::int64_t addTri (const std::string& maker, std::int64_t subjectId, const std::string& data) override;
    std::optional<std::int64_t> repeatedUpload (const TriUpload& upload) override;
    std::int64_t addUpload (const TriUpload& upload) override;
    std::optional<StoredTri> tri (std::int64_t id) override;
    std::vector<TriSummary> tris() override;
    std::vector<TriCandidate> guessCandidates (int limit, double startShare, const std::string& excluded,
                                               bool knownSubjectsExcluded) override;
    std::optional<TriCounts> triCounts (std::int64_t id) override;
    std::vector<PublicTri> recentPublicTris (int limit) override;
    std::optional<PublicTri> publicTri (std::int64_t id) override;
    bool removeTri (std::int64_t id) override;

private:
    SqliteStorage& storage;
};

} // namespace

std::unique_ptr<TriStore> SqliteTris (SqliteStorage& storage)
{
    return std::make_unique<SqliteTriStore> (storage);
}

// The whole list is one job, so a failure on the third word also undoes the first two. A word that
// is stored already, or comes twice in the list, is passed over by the conflict clause and does
// not fail the job.
void SqliteTriStore::addMissingSubjects (const std::vector<std::string>& words)
{
    storage.write (
        [&] (SqliteConnection& db)
        {
            for (const auto& word : words)
                db.statement ("INSERT INTO subjects (word) VALUES (?) ON CONFLICT (word) DO NOTHING").bind (word).run();
        });
}

std::vector<Subject> SqliteTriStore::subjects()
{
    // The lease lasts to the end of the method and then returns the connection to the pool. Rows
    // must therefore be copied out before returning, as no statement may be read after that.
    SqliteStorage::ReaderLease db (storage);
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

// The join drops a Tri whose subject_id matches no subject. Banned makers' Tris are included,
// unlike in the public lists.
std::vector<TriSummary> SqliteTriStore::tris()
{
    SqliteStorage::ReaderLease db (storage);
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

// The starting 0 never reaches the caller as an id: either the job has set it by the time write
// returns, or write throws.
std::int64_t SqliteTriStore::addTri (const std::string& maker, std::int64_t subjectId, const std::string& data)
{
    std::int64_t id = 0;
    storage.write ([&] (SqliteConnection& db) { id = AddTri (db, maker, subjectId, data); });
    return id;
}

// The answer can be out of date as soon as it is returned, since another request may add the same
// upload meanwhile. It can spare a caller work, but only addUpload's own check inside the
// transaction decides.
std::optional<std::int64_t> SqliteTriStore::repeatedUpload (const TriUpload& upload)
{
    SqliteStorage::ReaderLease db (storage);
    return RepeatOf (*db, upload);
}

// Looking for the repeat and adding the Tri happen in one job on the single writing connection, so
// two requests with the same upload id cannot both add. If the first stores Tri 41, the second,
// even in the same batch, sees that row and returns 41 without raising tris_made again.
std::int64_t SqliteTriStore::addUpload (const TriUpload& upload)
{
    std::int64_t id = 0;
    storage.write (
        [&] (SqliteConnection& db)
        {
            if (const auto stored = RepeatOf (db, upload))
            {
                id = *stored;
                return;
            }
            id = AddTri (db, upload.maker, upload.subjectId, upload.data);
            // An upload without an id leaves no row here; a repeat of it is recognised by its
            // maker, subject and data instead.
            if (! upload.uploadId.empty())
                db.statement ("INSERT INTO tri_uploads (maker, upload_id, tri_id) VALUES (?, ?, ?)")
                    .bind (upload.maker, upload.uploadId, id)
                    .run();
        });
    return id;
}

// Looks the Tri up by id alone, so a banned maker's Tri is found here though publicTri hides it.
std::optional<StoredTri> SqliteTriStore::tri (std::int64_t id)
{
    SqliteStorage::ReaderLease db (storage);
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

// What a Tri t must meet to be handed to guesser ?1 (?4: leave out the subjects they know);
// both walks of the choice filter by it.
#define MAY_BE_HANDED_TO_GUESSER                                                                                       \
    " t.maker <> ?1"                                                                                                   \
    " AND NOT EXISTS (SELECT 1 FROM solves s WHERE s.tri_id = t.id AND s.guesser = ?1)"                                \
    " AND NOT EXISTS (SELECT 1 FROM tri_help h WHERE h.tri_id = t.id AND h.guesser = ?1"                               \
    "                 AND h.gave_up = 1)"                                                                              \
    " AND NOT (?4 AND EXISTS (SELECT 1 FROM known_subjects k WHERE k.guesser = ?1"                                     \
    "                         AND k.subject_id = t.subject_id))"                                                       \
    " AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned = 1)"

// The first walk filters before its LIMIT, the second after it, which bounds the second's work to
// limit rows. With a newest id of 200, startShare 0.25 and limit 10, the second starts at id 50
// and reads ten rows; if four fail the filter, it yields six. UNION ALL keeps a Tri that both
// walks find, so up to 20 candidates come back. In an empty table max(id) is NULL and neither walk
// yields a row.
std::vector<TriCandidate> SqliteTriStore::guessCandidates (int limit, double startShare, const std::string& excluded,
                                                           bool knownSubjectsExcluded)
{
    // The numbered parameters recur in both walks, so four values bound in the order guesser,
    // limit, share, flag serve the whole statement. The int and the bool are widened to
    // std::int64_t because either would otherwise be ambiguous between the integer and double
    // overloads of bindOne.
    SqliteStorage::ReaderLease db (storage);
    std::vector<TriCandidate> candidates;
    (*db)
        .statement ("SELECT * FROM (SELECT id, solves FROM tris t WHERE" MAY_BE_HANDED_TO_GUESSER
                    "   ORDER BY solves, id DESC LIMIT ?2)"
                    " UNION ALL SELECT id, solves FROM (SELECT id, solves, maker, subject_id FROM tris"
                    "     WHERE id >= CAST((SELECT max(id) FROM tris) * ?3 AS INTEGER) ORDER BY id LIMIT ?2) t"
                    "   WHERE" MAY_BE_HANDED_TO_GUESSER)
        .bind (excluded, std::int64_t{ limit }, startShare, std::int64_t{ knownSubjectsExcluded })
        .forEachRow (
            [&] (auto& row) {
                candidates.push_back ({ row.integer (0), row.integer (1) });
            });
    return candidates;
}

#undef MAY_BE_HANDED_TO_GUESSER

// Reads the same four counts as PublicTriOf, but from column 0, and without regard to a ban on the
// maker.
std::optional<TriCounts> SqliteTriStore::triCounts (std::int64_t id)
{
    SqliteStorage::ReaderLease db (storage);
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
std::vector<PublicTri> SqliteTriStore::recentPublicTris (int limit)
{
    // The text of publicTris ends inside its WHERE clause, so an ORDER BY or a further AND
    // condition can be appended directly.
    SqliteStorage::ReaderLease db (storage);
    std::vector<PublicTri> recent;
    (*db)
        .statement (std::string (publicTris) + " ORDER BY id DESC LIMIT ?")
        .bind (std::int64_t{ limit })
        .forEachRow ([&] (auto& row) { recent.push_back (PublicTriOf (row)); });
    return recent;
}

// A banned maker's Tri and an id that does not exist both give an empty result, so callers cannot
// tell them apart.
std::optional<PublicTri> SqliteTriStore::publicTri (std::int64_t id)
{
    SqliteStorage::ReaderLease db (storage);
    std::optional<PublicTri> found;
    (*db)
        .statement (std::string (publicTris) + " AND id = ?")
        .bind (id)
        .forEachRow ([&] (auto& row) { found = PublicTriOf (row); });
    return found;
}

// The order matters: the accounts are corrected from the solves and tri_help rows first, and only
// then are those rows deleted. Deleting them earlier would leave the sums and joins with nothing
// to subtract. The Tri's own row goes last, after the rows that name it.
bool SqliteTriStore::removeTri (std::int64_t id)
{
    bool found = false;
    storage.write (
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
            // Read before another statement runs, since the next change on this connection
            // overwrites the number.
            found = db.changes() == 1;
            if (! found)
                return;
            // UPDATE with FROM changes a users row once, however many rows join to it, so taking
            // off 1 fits one solves row per guesser. A solve of 40 seconds worth 3 points lowers
            // that guesser's totals by 1, 40 and 3.
            db.statement (
                  "UPDATE users SET solves = solves - 1, solve_seconds = solve_seconds - s.time_spent,"
                  " points = users.points - s.points FROM solves s WHERE s.tri_id = ? AND users.name = s.guesser")
                .bind (id)
                .run();
            // The shared guest account may have given up at several places.
            db.statement ("UPDATE users SET gave_up = users.gave_up - h.given_up"
                          " FROM (SELECT guesser, count(*) AS given_up FROM tri_help WHERE tri_id = ? AND gave_up = 1"
                          "       GROUP BY guesser) h WHERE users.name = h.guesser")
                .bind (id)
                .run();
            // The give-ups have been counted by now, so their rows can go.
            db.statement ("DELETE FROM tri_help WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM tri_uploads WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM attempts WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM solves WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM tri_guessers WHERE tri_id = ?").bind (id).run();
            db.statement ("DELETE FROM tris WHERE id = ?").bind (id).run();
        });
    return found;
}

} // namespace prismara
