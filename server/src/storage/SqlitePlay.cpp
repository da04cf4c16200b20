/*
 * Stores the play of Tris: attempts, solves, hints and give-ups, together with the running totals
 * that other queries read instead of counting rows. SqlitePlayStore opens a storage write and
 * passes the caller's steps a SqlitePlayTransaction, which works on that write's connection.
 * Detail rows and totals change in the same write, so they stay in agreement. Steps that must
 * count something once insert a row first and use changes() to see whether it was new. Quotas are
 * the exception: they are taken from a MemoryLimitBook and not from the database.
 */
#include "domain/Clock.h"
#include "storage/SqliteStorageInternals.h"

namespace prismara
{

namespace
{

// The steps of play on the writer's connection, inside its transaction. One writer does
// every write in turn, so what a step reads holds until the commit.
class SqlitePlayTransaction : public PlayTransaction
{
public:
    SqlitePlayTransaction (SqliteConnection& db, MemoryLimitBook& limits) : db (db), limits (limits) {}

    bool hasSession (const std::string& guesser, const std::string& address, std::int64_t notBefore) override
    {
        return SessionExists (db, guesser, address, notBefore);
    }

    // Gathers what the steps need to know about one Tri and one guesser in a single row. The LEFT
    // JOIN keeps the Tri when the guesser has no tri_help row, and coalesce then reads that as 0
    // hints and not given up. The result is nullopt only when the Tri itself does not exist. The
    // numbered parameter ?1 appears twice but is bound once.
    std::optional<TriPlay> triPlay (std::int64_t triId, const std::string& guesser) override
    {
        std::optional<TriPlay> found;
        db.statement ("SELECT t.maker, coalesce(h.hints, 0), coalesce(h.gave_up, 0),"
                      " EXISTS (SELECT 1 FROM solves s WHERE s.tri_id = t.id AND s.guesser = ?1),"
                      " t.guessers, t.solves, t.wrong_answers, t.solve_seconds"
                      " FROM tris t LEFT JOIN tri_help h ON h.tri_id = t.id AND h.guesser = ?1 WHERE t.id = ?2")
            .bind (guesser, triId)
            .forEachRow (
                [&] (auto& row)
                {
                    found = TriPlay{ row.text (0),
                                     row.integer (1),
                                     row.integer (2) != 0,
                                     row.integer (3) != 0,
                                     { row.integer (4), row.integer (5), row.integer (6), row.integer (7) } };
                });
        return found;
    }

    // Counts this guesser's own wrong answers from the attempts rows. The wrong_answers column on
    // tris, raised by countWrongAnswer, covers the Tri as a whole.
    std::int64_t wrongAnswers (std::int64_t triId, const std::string& guesser) override
    {
        std::int64_t wrong = 0;
        db.statement ("SELECT count(*) FROM attempts WHERE tri_id = ? AND guesser = ? AND correct = 0")
            .bind (triId, guesser)
            .forEachRow ([&] (auto& row) { wrong = row.integer (0); });
        return wrong;
    }

    // One process owns the file, so its counts are in this process's memory.
    std::optional<std::size_t> takeQuotas (const AttemptQuotas& quotas) override
    {
        return limits.take (quotas.quotas, quotas.now);
    }

    // Writes only the attempt row. The totals on tris are left to countGuesser and
    // countWrongAnswer, which the steps have to call in the same transaction.
    void addAttempt (const Attempt& attempt) override
    {
        db.statement ("INSERT INTO attempts (tri_id, guesser, answer, correct, time_spent, hints, tries,"
                      " close_answer, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind (attempt.triId, attempt.guesser, attempt.answer, std::int64_t{ attempt.correct }, attempt.timeSpent,
                   attempt.hints, attempt.tries, std::int64_t{ attempt.close }, SecondsSinceEpoch())
            .run();
    }

    void countGuesser (std::int64_t triId, const std::string& guesser) override
    {
        db.statement ("INSERT INTO tri_guessers (tri_id, guesser) VALUES (?, ?) ON CONFLICT DO NOTHING")
            .bind (triId, guesser)
            .run();
        // The insert changes a row only the first time this guesser meets this Tri, so guessers
        // counts people and not attempts.
        if (db.changes() == 1)
            db.statement ("UPDATE tris SET guessers = guessers + 1 WHERE id = ?").bind (triId).run();
    }

    void countWrongAnswer (std::int64_t triId) override
    {
        db.statement ("UPDATE tris SET wrong_answers = wrong_answers + 1 WHERE id = ?").bind (triId).run();
    }

    // Records a solve and adds it to three totals: the Tri's, the guesser's and the maker's. For a
    // solve with timeSpent 40, points 10 and makerPoints 3, the Tri gains 1 solve and 40 seconds,
    // the guesser 1 solve, 40 seconds and 10 points, and the maker 1 solve of their Tris, 40
    // seconds and 3 points. The solves row keeps both point values and the time, so that
    // topScorers can add up a period.
    bool addSolve (const Solve& solve) override
    {
        db.statement ("INSERT INTO solves (tri_id, guesser, time_spent, points, maker_points, solved_at)"
                      " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING")
            .bind (solve.triId, solve.guesser, solve.timeSpent, solve.points, solve.makerPoints, SecondsSinceEpoch())
            .run();
        // A conflict means the solve is already recorded. Leaving here, before the updates, keeps
        // its points from being added twice.
        if (db.changes() == 0)
            return false;
        db.statement ("UPDATE tris SET solves = solves + 1, solve_seconds = solve_seconds + ? WHERE id = ?")
            .bind (solve.timeSpent, solve.triId)
            .run();
        db.statement ("UPDATE users SET solves = solves + 1, solve_seconds = solve_seconds + ?,"
                      " points = points + ? WHERE name = ?")
            .bind (solve.timeSpent, solve.points, solve.guesser)
            .run();
        db.statement ("UPDATE users SET solves_of_tris = solves_of_tris + 1,"
                      " solves_of_tris_seconds = solves_of_tris_seconds + ?, maker_points = maker_points + ?"
                      " WHERE name = (SELECT maker FROM tris WHERE id = ?)")
            .bind (solve.timeSpent, solve.makerPoints, solve.triId)
            .run();
        return true;
    }

    // Raises the hint count by one up to mostHints and returns the stored result. With mostHints
    // 3, a count of 2 becomes 3, and a further call leaves it at 3 and returns 3.
    std::int64_t addHint (std::int64_t triId, const std::string& guesser, std::int64_t mostHints) override
    {
        // The UPDATE needs a row to work on, and the guesser's first hint finds none.
        addHelp (triId, guesser);
        std::int64_t hints = 0;
        db.statement ("UPDATE tri_help SET hints = min(hints + 1, ?) WHERE tri_id = ? AND guesser = ? RETURNING hints")
            .bind (mostHints, triId, guesser)
            .forEachRow ([&] (auto& row) { hints = row.integer (0); });
        return hints;
    }

    void addGiveUp (std::int64_t triId, const std::string& guesser) override
    {
        addHelp (triId, guesser);
        db.statement ("UPDATE tri_help SET gave_up = 1 WHERE tri_id = ? AND guesser = ?").bind (triId, guesser).run();
        // solvesBy reports this total from the account row, so it has to move together with the
        // tri_help flag.
        db.statement ("UPDATE users SET gave_up = gave_up + 1 WHERE name = ?").bind (guesser).run();
    }

private:
    // The row of help the guesser had with the Tri.
    void addHelp (std::int64_t triId, const std::string& guesser)
    {
        db.statement ("INSERT INTO tri_help (tri_id, guesser) VALUES (?, ?) ON CONFLICT DO NOTHING")
            .bind (triId, guesser)
            .run();
    }

    SqliteConnection& db;
    MemoryLimitBook& limits;
};

class SqlitePlayStore : public PlayStore
{
public:
    SqlitePlayStore (SqliteStorage& storage, MemoryLimitBook& limits) : storage (storage), limits (limits) {}

    void inTransaction (const Steps& steps) override
    {
        storage.write (
            [&] (SqliteConnection& db)
            {
                // Lives only as long as this write. The steps must not keep a reference to it,
                // because it points at the connection lent to this lambda.
                SqlitePlayTransaction transaction (db, limits);
                steps (transaction);
            });
    }

    // Every answer goes through the steps.
    std::optional<AttemptRecording> recordWrongAnswerTogether (const Attempt&, const std::string&, std::int64_t,
                                                               const AttemptQuotas&) override
    {
        return std::nullopt;
    }

private:
    SqliteStorage& storage;
    MemoryLimitBook& limits;
};

} // namespace

std::unique_ptr<PlayStore> SqlitePlay (SqliteStorage& storage, MemoryLimitBook& limits)
{
    return std::make_unique<SqlitePlayStore> (storage, limits);
}

} // namespace prismara
