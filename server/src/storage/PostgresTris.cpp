/*
 * Stores the Tris, their subjects and the ids of their uploads, and picks Tris for guessers and
 * for public display. Reads go through PostgresStorage::query on a pooled connection; changes go
 * through PostgresStorage::write as closures that share a group transaction. Such a closure may
 * run again after its batch failed, so it sets its captured result anew on each run. Columns are
 * read by position, so a statement's column list and the code that reads its rows must change
 * together. Removing a Tri also takes back what it had added to the players' totals.
 */
#include "domain/Clock.h"
#include "storage/PostgresStorageInternals.h"

namespace prismara
{

namespace
{

// A row of the columns id, maker, data, guessers, solves, wrong_answers, solve_seconds.
PublicTri PublicTriOf (const pqxx::row& row)
{
    // Both recent_public_tris and public_tri select these seven columns in this order; the last
    // four fill the counts in the nested braces.
    return { row[0].as<std::int64_t>(),
             row[1].as<std::string>(),
             row[2].as<std::string>(),
             { row[3].as<std::int64_t>(), row[4].as<std::int64_t>(), row[5].as<std::int64_t>(),
               row[6].as<std::int64_t>() } };
}

// The Tri stored for the upload this one repeats: by its id when it has one, else by its
// maker's Tris since the upload's repeatsSince (through tris_by_maker_time).
template <typename Query> std::optional<std::int64_t> RepeatOf (const TriUpload& upload, Query&& query)
{
    // The query is passed in so that the same lookup can run on a pooled connection or inside a
    // write's transaction. Without an upload id, a repeat is a Tri of the same maker with the same
    // subject and data, created at or after repeatsSince; the lowest id wins if several match.
    const auto result = upload.uploadId.empty()
                            ? query ("upload_by_data", upload.maker, upload.repeatsSince, upload.subjectId, upload.data)
                            : query ("upload_by_id", upload.maker, upload.uploadId);
    if (result.empty())
        return std::nullopt;
    // The type of the result depends on the Query parameter, so the compiler needs the word
    // template to read as<...> as a member template.
    return result[0][0].template as<std::int64_t>();
}

// Holds no state besides the reference to its storage, so what its calls share lives in the
// database.
class PostgresTriStore : public TriStore
{
public:
    explicit PostgresTriStore (PostgresStorage& storage) : storage (storage) {}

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
    // Not owned. The storage owns this store through a member, so the reference stays valid for
    // the store's whole life.
    PostgresStorage& storage;
};

} // namespace

// What a Tri t must meet to be handed to guesser $1 ($4: leave out the subjects they know);
// both walks of the choice filter by it.
#define MAY_BE_HANDED_TO_GUESSER                                                                                       \
    " t.maker <> $1"                                                                                                   \
    " AND NOT EXISTS (SELECT 1 FROM solves s WHERE s.tri_id = t.id AND s.guesser = $1)"                                \
    " AND NOT EXISTS (SELECT 1 FROM tri_help h WHERE h.tri_id = t.id AND h.guesser = $1"                               \
    "                 AND h.gave_up)"                                                                                  \
    " AND NOT ($4::boolean AND EXISTS (SELECT 1 FROM known_subjects k WHERE k.guesser = $1"                            \
    "                                  AND k.subject_id = t.subject_id))"                                              \
    " AND NOT EXISTS (SELECT 1 FROM users u WHERE u.name = t.maker AND u.banned)"

const PostgresStatements& PostgresTriStatements()
{
    // Built once, on the first call, and then used for every new connection. In add_tri the
    // counted part runs although the final SELECT does not read it, because PostgreSQL always
    // completes a data-changing WITH part; the new Tri and its maker's tris_made thus change in
    // one statement. The give-ups are summed per guesser because an UPDATE joined to several rows
    // applies only one of them: a guesser with three give-ups must lose 3, not 1.
    static const PostgresStatements statements = {
        { "add_subject", "INSERT INTO subjects (word) VALUES ($1) ON CONFLICT (word) DO NOTHING" },
        { "subjects", "SELECT id, word FROM subjects ORDER BY id" },
        { "add_tri",
          "WITH made AS (INSERT INTO tris (maker, subject_id, data, created_at) VALUES ($1, $2, $3, $4)"
          "   RETURNING id, maker)"
          ", counted AS (UPDATE users SET tris_made = users.tris_made + 1 FROM made WHERE users.name = made.maker)"
          " SELECT id FROM made" },
        { "upload_by_id", "SELECT tri_id FROM tri_uploads WHERE maker = $1 AND upload_id = $2" },
        { "upload_by_data", "SELECT id FROM tris WHERE maker = $1 AND created_at >= $2 AND subject_id = $3"
                            " AND data = $4 ORDER BY id LIMIT 1" },
        // A repeat from another process at the same moment finds the id taken and stores no
        // second row for it.
        { "add_upload_id", "INSERT INTO tri_uploads (maker, upload_id, tri_id) VALUES ($1, $2, $3)"
                           " ON CONFLICT DO NOTHING" },
        { "tri", "SELECT id, maker, subject_id, data FROM tris WHERE id = $1" },
        { "guess_candidates",
          "(SELECT id, solves FROM tris t WHERE" MAY_BE_HANDED_TO_GUESSER "   ORDER BY solves, id DESC LIMIT $2)"
          // Filtering after the limit keeps the planner from merging with all of
          // the player's solves.
          " UNION ALL (SELECT id, solves FROM (SELECT id, solves, maker, subject_id FROM tris"
          "     WHERE id >= ((SELECT max(id) FROM tris) * $3::float8)::bigint ORDER BY id LIMIT $2) t"
          "   WHERE" MAY_BE_HANDED_TO_GUESSER ")" },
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
        { "unsolve_tri",
          "UPDATE users SET solves = users.solves - 1, solve_seconds = users.solve_seconds - s.time_spent,"
          " points = users.points - s.points FROM solves s WHERE s.tri_id = $1 AND users.name = s.guesser" },
        // The shared guest account may have given up at several places.
        { "take_back_give_ups",
          "UPDATE users SET gave_up = users.gave_up - h.given_up"
          " FROM (SELECT guesser, count(*) AS given_up FROM tri_help WHERE tri_id = $1 AND gave_up"
          "       GROUP BY guesser) h WHERE users.name = h.guesser" },
        { "delete_tri_help", "DELETE FROM tri_help WHERE tri_id = $1" },
        { "delete_tri_uploads", "DELETE FROM tri_uploads WHERE tri_id = $1" },
        { "delete_tri_attempts", "DELETE FROM attempts WHERE tri_id = $1" },
        { "delete_tri_solves", "DELETE FROM solves WHERE tri_id = $1" },
        { "delete_tri_guessers", "DELETE FROM tri_guessers WHERE tri_id = $1" },
        { "delete_tri", "DELETE FROM tris WHERE id = $1" },
    };
    return statements;
}

#undef MAY_BE_HANDED_TO_GUESSER

// The class is local to this source file, so other files get the store only through this function.
std::unique_ptr<TriStore> PostgresTris (PostgresStorage& storage)
{
    return std::make_unique<PostgresTriStore> (storage);
}

// A word that is already stored, or that occurs twice in the list, is skipped by ON CONFLICT DO
// NOTHING, so this can run again with the same list. The words share one transaction.
void PostgresTriStore::addMissingSubjects (const std::vector<std::string>& words)
{
    storage.write (
        [&] (PostgresWriteBatch& batch)
        {
            for (const auto& word : words)
                batch.work().exec_prepared ("add_subject", word);
        });
}

std::vector<Subject> PostgresTriStore::subjects()
{
    std::vector<Subject> all;
    for (const auto& row : storage.query ("subjects"))
        all.push_back ({ row[0].as<std::int64_t>(), row[1].as<std::string>() });
    return all;
}

// Returns the whole table, newest first, with the subject's word in place of its id. Unlike the
// public lists, it includes Tris of banned makers.
std::vector<TriSummary> PostgresTriStore::tris()
{
    std::vector<TriSummary> all;
    for (const auto& row : storage.query ("tris"))
        all.push_back ({ row[0].as<std::int64_t>(),
                         row[1].as<std::string>(),
                         row[2].as<std::string>(),
                         { row[3].as<std::int64_t>(), row[4].as<std::int64_t>(), row[5].as<std::int64_t>(),
                           row[6].as<std::int64_t>() } });
    return all;
}

// Stores a Tri without looking for a repeat; addUpload is the way in that does. The id comes from
// the statement's RETURNING clause and is handed out once the transaction has committed.
std::int64_t PostgresTriStore::addTri (const std::string& maker, std::int64_t subjectId, const std::string& data)
{
    std::int64_t id = 0;
    storage.write (
        [&] (PostgresWriteBatch& batch) {
            id = batch.work()
                     .exec_prepared ("add_tri", maker, subjectId, data, SecondsSinceEpoch())[0][0]
                     .as<std::int64_t>();
        });
    return id;
}

// Looks only, outside any write. An empty answer can be outdated at once by another upload, which
// is why addUpload looks again for itself.
std::optional<std::int64_t> PostgresTriStore::repeatedUpload (const TriUpload& upload)
{
    return RepeatOf (upload, [&] (const char* statement, const auto&... values)
                     { return storage.query (statement, values...); });
}

// Returns the id of the Tri stored for this upload, whether it is new or was there before, so a
// client that sends an upload again gets the same id.
std::int64_t PostgresTriStore::addUpload (const TriUpload& upload)
{
    std::int64_t id = 0;
    storage.write (
        [&] (PostgresWriteBatch& batch)
        {
            auto& work = batch.work();
            // Runs in the write's own transaction, so it also sees uploads made earlier in the
            // same group. If two equal uploads share a batch and the first stores Tri 7, the
            // second finds 7 here and adds nothing.
            if (const auto stored = RepeatOf (upload, [&] (const char* statement, const auto&... values)
                                              { return work.exec_prepared (statement, values...); }))
            {
                id = *stored;
                return;
            }
            id = work.exec_prepared ("add_tri", upload.maker, upload.subjectId, upload.data, SecondsSinceEpoch())[0][0]
                     .as<std::int64_t>();
            // Without an upload id there is nothing to remember; a later repeat is then found by
            // its data. The id row commits together with its Tri, so neither is stored alone.
            if (! upload.uploadId.empty())
                work.exec_prepared ("add_upload_id", upload.maker, upload.uploadId, id);
        });
    return id;
}

// Finds a Tri whoever made it, with no check for a banned maker; publicTri is the one that checks.
// An unknown id gives an empty result.
std::optional<StoredTri> PostgresTriStore::tri (std::int64_t id)
{
    const auto result = storage.query ("tri", id);
    if (result.empty())
        return std::nullopt;
    const auto row = result[0];
    return StoredTri{ row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::int64_t>(),
                      row[3].as<std::string>() };
}

// Can return up to twice the limit, as each of the statement's two walks has the limit to itself,
// and the same Tri may be in there twice. The argument order follows the statement's numbers: the
// guesser is $1 and the limit $2, unlike this method's own parameters.
std::vector<TriCandidate> PostgresTriStore::guessCandidates (int limit, double startShare, const std::string& excluded,
                                                             bool knownSubjectsExcluded)
{
    std::vector<TriCandidate> candidates;
    for (const auto& row : storage.query ("guess_candidates", excluded, limit, startShare, knownSubjectsExcluded))
        candidates.push_back ({ row[0].as<std::int64_t>(), row[1].as<std::int64_t>() });
    return candidates;
}

// Empty when no such Tri exists, which differs from a Tri whose counts are all 0.
std::optional<TriCounts> PostgresTriStore::triCounts (std::int64_t id)
{
    const auto result = storage.query ("tri_counts", id);
    if (result.empty())
        return std::nullopt;
    const auto row = result[0];
    return TriCounts{ row[0].as<std::int64_t>(), row[1].as<std::int64_t>(), row[2].as<std::int64_t>(),
                      row[3].as<std::int64_t>() };
}

// Banned makers are filtered out before the limit applies, so a ban does not shorten the list
// while enough other Tris exist.
std::vector<PublicTri> PostgresTriStore::recentPublicTris (int limit)
{
    std::vector<PublicTri> recent;
    for (const auto& row : storage.query ("recent_public_tris", limit))
        recent.push_back (PublicTriOf (row));
    return recent;
}

// A Tri of a banned maker gives the same empty result as an id that does not exist, so the caller
// cannot tell the two apart.
std::optional<PublicTri> PostgresTriStore::publicTri (std::int64_t id)
{
    const auto result = storage.query ("public_tri", id);
    if (result.empty())
        return std::nullopt;
    return PublicTriOf (result[0]);
}

// Deletes a Tri with everything recorded about it and takes its share out of the players' totals,
// all in one transaction, so totals and rows agree at every commit. Returns false, with nothing
// changed, when the id is unknown.
bool PostgresTriStore::removeTri (std::int64_t id)
{
    bool found = false;
    storage.write (
        [&] (PostgresWriteBatch& batch)
        {
            auto& work = batch.work();
            // Answers add to players' counts in an order of their own, so taking counts back
            // row by row beside them could deadlock. Writes of counts wait for this one
            // instead, for as long as it takes; reads go on.
            work.exec ("LOCK TABLE users IN SHARE ROW EXCLUSIVE MODE");
            // Reads the maker and the sums to take back while locking the row. The sum of
            // maker_points must be read now, because the solves it comes from are deleted below.
            const auto tri = work.exec_prepared ("lock_tri", id);
            found = ! tri.empty();
            if (! found)
                return;
            // For a Tri with 3 solves that took 40 seconds in total and earned its maker 12
            // points, the maker loses 1 from tris_made, 3 from solves_of_tris, 40 from its seconds
            // and 12 from maker_points.
            work.exec_prepared ("unmake_tri", tri[0][0].as<std::string>(), tri[0][1].as<std::int64_t>(),
                                tri[0][2].as<std::int64_t>(), tri[0][3].as<std::int64_t>());
            // These two work out each guesser's share from the rows in solves and tri_help, so
            // they must run before those rows are deleted; afterwards they would match nothing and
            // leave the totals too high.
            work.exec_prepared ("unsolve_tri", id);
            work.exec_prepared ("take_back_give_ups", id);
            // Rows that refer to the Tri go first and the Tri itself last, the order that foreign
            // keys to tris would require. A new table with a tri_id needs its delete statement
            // added before delete_tri.
            for (const auto* statement : { "delete_tri_attempts", "delete_tri_solves", "delete_tri_guessers",
                                           "delete_tri_help", "delete_tri_uploads", "delete_tri" })
                work.exec_prepared (statement, id);
        });
    return found;
}

} // namespace prismara
