/*
 * Records answers, hints and give-ups in PostgreSQL. PostgresPlayStore::inTransaction wraps the
 * batch's transaction in a PostgresPlayTransaction and lets the caller's steps run on it, each
 * step being one or more prepared statements. Wrong answers can instead be queued as data in the
 * batch's attempts, with a pointer through which the outcome comes back. PostgresPlayStatements
 * holds the SQL, much of which decides by itself whether a row is new, so that counters move only
 * together with the row they count.
 */
#include "domain/Clock.h"
#include "storage/PostgresArrays.h"
#include "storage/PostgresStorageInternals.h"

namespace prismara
{

namespace
{

// The steps of play in the writer's group transaction. Tris before players, in the order
// the answers update them, so that two writers cannot deadlock over them.
class PostgresPlayTransaction : public PlayTransaction
{
public:
    explicit PostgresPlayTransaction (pqxx::transaction_base& work) : work (work) {}

    bool hasSession (const std::string& guesser, const std::string& address, std::int64_t notBefore) override
    {
        // The accounts' statement.
        return ! work.exec_prepared ("has_session", guesser, address, notBefore).empty();
    }

    std::optional<TriPlay> triPlay (std::int64_t triId, const std::string& guesser) override
    {
        const auto result = work.exec_prepared ("tri_play", triId, guesser);
        // Only a missing Tri gives no row. A guesser without a tri_help row still gets one, with 0
        // hints and not given up, through the left join and coalesce.
        if (result.empty())
            return std::nullopt;
        const auto row = result[0];
        // The columns are read by position in the order tri_play selects them: maker, hints, gave
        // up, solved, then the Tri's guessers, solves, wrong answers and solve seconds. A change
        // to the select list has to be made here too.
        return TriPlay{ row[0].as<std::string>(),
                        row[1].as<std::int64_t>(),
                        row[2].as<bool>(),
                        row[3].as<bool>(),
                        { row[4].as<std::int64_t>(), row[5].as<std::int64_t>(), row[6].as<std::int64_t>(),
                          row[7].as<std::int64_t>() } };
    }

    std::int64_t wrongAnswers (std::int64_t triId, const std::string& guesser) override
    {
        return work.exec_prepared ("wrong_answers", triId, guesser)[0][0].as<std::int64_t>();
    }

    // In the database's limit book, inside this transaction: the counts are taken with what
    // they allow, or not at all.
    std::optional<std::size_t> takeQuotas (const AttemptQuotas& quotas) override
    {
        // With no quotas there is nothing to refuse, and the round trip is saved.
        if (quotas.quotas.empty())
            return std::nullopt;
        QuotaArrays arrays;
        // The statement is made for many requests; here there is just one, numbered 1, so the
        // result has at most its refusal and the request number need not be selected.
        arrays.add (1, quotas.quotas, quotas.now);
        const auto refusals =
            work.exec_prepared ("take_quotas", pqxx::prepare::make_dynamic_params (arrays.parameters()));
        if (refusals.empty())
            return std::nullopt;
        // The database counts positions from 1, the interface from 0: a refusal at the second
        // quota comes back as 2 and is returned as 1.
        return refusals[0][0].as<std::size_t>() - 1;
    }

    void addAttempt (const Attempt& attempt) override
    {
        work.exec_prepared ("add_attempt", attempt.triId, attempt.guesser, attempt.answer, attempt.correct,
                            attempt.timeSpent, attempt.hints, attempt.tries, attempt.close, SecondsSinceEpoch());
    }

    void countGuesser (std::int64_t triId, const std::string& guesser) override
    {
        // The update joins the row returned by the insert. For a guesser already listed the insert
        // returns none, so the Tri's count stays as it is.
        work.exec_prepared ("count_guesser", triId, guesser);
    }

    void countWrongAnswer (std::int64_t triId) override { work.exec_prepared ("count_wrong_answer", triId); }

    bool addSolve (const Solve& solve) override
    {
        // The final select counts the inserted solves, 1 or 0. On a repeated solve the insert
        // yields no row, and the updates, which all join on it directly or through the Tri, change
        // nothing. A new solve with timeSpent 40, points 5 and makerPoints 2 adds 40 seconds to
        // the Tri, the guesser and the maker, 5 points to the guesser and 2 to the maker.
        return work.exec_prepared ("add_solve", solve.triId, solve.guesser, solve.timeSpent, solve.points,
                                   solve.makerPoints, SecondsSinceEpoch())[0][0]
                   .as<std::int64_t>() == 1;
    }

    std::int64_t addHint (std::int64_t triId, const std::string& guesser, std::int64_t mostHints) override
    {
        // Makes sure the row exists, since add_hint only updates: without it a first hint would
        // return no row to read. With mostHints 3, the hints go from 2 to 3 and then stay at 3.
        work.exec_prepared ("add_help", triId, guesser);
        return work.exec_prepared ("add_hint", triId, guesser, mostHints)[0][0].as<std::int64_t>();
    }

    void addGiveUp (std::int64_t triId, const std::string& guesser) override
    {
        // The row may not exist yet when no hint was taken. count_give_up adds one on each call
        // without looking at gave_up, so a caller that wants a pair counted once has to check
        // triPlay first.
        work.exec_prepared ("add_help", triId, guesser);
        work.exec_prepared ("give_up", triId, guesser);
        work.exec_prepared ("count_give_up", guesser);
    }

private:
    // Borrowed from the write batch.
    pqxx::transaction_base& work;
};

class PostgresPlayStore : public PlayStore
{
public:
    explicit PostgresPlayStore (PostgresStorage& storage) : storage (storage) {}

    void inTransaction (const Steps& steps) override
    {
        storage.write (
            [&] (PostgresWriteBatch& batch)
            {
                // Lives only while the steps run, so they must not keep a reference to it.
                PostgresPlayTransaction transaction (batch.work());
                steps (transaction);
            });
    }

    // Wrong answers are most of the answers, and a player's answers share their quotas'
    // rows: those of one commit go in as one statement (see PostgresWriter), which takes
    // those rows once instead of in turn and saves a round trip per step.
    std::optional<AttemptRecording> recordWrongAnswerTogether (const Attempt& attempt, const std::string& address,
                                                               std::int64_t notBefore,
                                                               const AttemptQuotas& quotas) override
    {
        AttemptRecording recording;
        storage.write (
            [&] (PostgresWriteBatch& batch) {
                // Nothing runs here; the attempt is only queued. The entry points at the caller's
                // arguments and at recording, so this relies on write returning only after the
                // batch has been carried out.
                batch.attempts.push_back ({ &attempt, &address, notBefore, &quotas, &recording });
            });
        return recording;
    }

private:
    PostgresStorage& storage;
};

} // namespace

const PostgresStatements& PostgresPlayStatements()
{
    // FOR KEY SHARE blocks deletion of the Tri but not updates of its counters, so answers to the
    // same Tri do not wait for each other's reads. It names t because PostgreSQL cannot lock the
    // nullable side of an outer join. In add_solve the guesser and maker must differ: PostgreSQL
    // applies only one of two updates to the same row within a statement.
    static const PostgresStatements statements = {
        // The Tri is locked, so an operator's removal waits for the answer or help given.
        { "tri_play", "SELECT t.maker, coalesce(h.hints, 0), coalesce(h.gave_up, FALSE),"
                      " EXISTS (SELECT 1 FROM solves s WHERE s.tri_id = t.id AND s.guesser = $2),"
                      " t.guessers, t.solves, t.wrong_answers, t.solve_seconds"
                      " FROM tris t LEFT JOIN tri_help h ON h.tri_id = t.id AND h.guesser = $2 WHERE t.id = $1"
                      " FOR KEY SHARE OF t" },
        { "wrong_answers", "SELECT count(*) FROM attempts WHERE tri_id = $1 AND guesser = $2 AND NOT correct" },
        { "take_quotas", "SELECT refused FROM limit_take_each($1::integer[], $2::integer[], $3::text[],"
                         " $4::integer[], $5::bigint[], $6::bigint[])" },
        { "add_attempt", "INSERT INTO attempts (tri_id, guesser, answer, correct, time_spent, hints, tries,"
                         " close_answer, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)" },
        { "count_guesser",
          "WITH met AS (INSERT INTO tri_guessers (tri_id, guesser) VALUES ($1, $2) ON CONFLICT DO NOTHING"
          "   RETURNING tri_id)"
          " UPDATE tris SET guessers = guessers + 1 FROM met WHERE tris.id = met.tri_id" },
        { "count_wrong_answer", "UPDATE tris SET wrong_answers = wrong_answers + 1 WHERE id = $1" },
        // The guesser and the maker are two players, each updated once.
        { "add_solve",
          "WITH solved AS (INSERT INTO solves (tri_id, guesser, time_spent, points, maker_points, solved_at)"
          "   VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING RETURNING tri_id)"
          ", tri AS (UPDATE tris SET solves = solves + 1, solve_seconds = solve_seconds + $3"
          "   FROM solved WHERE tris.id = solved.tri_id RETURNING tris.maker)"
          ", guesser AS (UPDATE users SET solves = solves + 1, solve_seconds = solve_seconds + $3,"
          "   points = points + $4 FROM solved WHERE users.name = $2)"
          ", maker AS (UPDATE users SET solves_of_tris = solves_of_tris + 1,"
          "   solves_of_tris_seconds = solves_of_tris_seconds + $3, maker_points = maker_points + $5"
          "   FROM tri WHERE users.name = tri.maker)"
          " SELECT count(*) FROM solved" },
        { "add_help", "INSERT INTO tri_help (tri_id, guesser) VALUES ($1, $2) ON CONFLICT DO NOTHING" },
        { "add_hint",
          "UPDATE tri_help SET hints = least(hints + 1, $3) WHERE tri_id = $1 AND guesser = $2 RETURNING hints" },
        { "give_up", "UPDATE tri_help SET gave_up = TRUE WHERE tri_id = $1 AND guesser = $2" },
        { "count_give_up", "UPDATE users SET gave_up = gave_up + 1 WHERE name = $1" },
    };
    return statements;
}

std::unique_ptr<PlayStore> PostgresPlay (PostgresStorage& storage)
{
    return std::make_unique<PostgresPlayStore> (storage);
}

} // namespace prismara
