#include "storage/PostgresWriter.h"

#include "domain/Clock.h"
#include "domain/StorageError.h"
#include "storage/PostgresArrays.h"
#include "storage/PostgresFailures.h"

#include <algorithm>
#include <pqxx/pqxx>

namespace prismara
{

namespace
{

// Each row takes 10 parameters and the quotas six in all, far below the protocol's 65 535,
// and each size of batch has a statement of its own prepared on the connection.
constexpr std::size_t rowsPerStatement = 256;

// The steps of play (game/Play.cpp) for many wrong answers in one statement, where they
// would take a session check, a limit statement and a few inserts and updates each: records
// the answers offered whose guessers have a live session, whose Tris are stored and which
// their quotas allow, takes those quotas, and counts a guesser other than the maker among
// the Tri's guessers, and their wrong answer until they solved it. $1 is the time stored;
// each offered row is its index and the columns below; the six parameters after the rows
// are the attempts' quotas, numbered by the rows' indexes (see QuotaArrays). Returns the
// index of each attempt with a session, whether its Tri was there, and 0 or the position of
// the quota that refused it.
std::string RecordingSql (std::size_t rows)
{
    constexpr const char* columnTypes[] = { "integer", "bigint",  "text", "text",   "bigint",
                                            "integer", "integer", "text", "bigint", "boolean" };
    std::string sql = "WITH offered (i, tri_id, guesser, answer, time_spent, hints, tries, address,"
                      " not_before, close_answer) AS (VALUES ";
    int parameter = 1;
    for (std::size_t row = 0; row < rows; ++row)
    {
        sql += row == 0 ? "(" : ", (";
        for (std::size_t column = 0; column < std::size (columnTypes); ++column)
            sql += (column == 0 ? "$" : ", $") + std::to_string (++parameter) + "::" + columnTypes[column];
        sql += ")";
    }
    return sql +
           ")"
           ", sessioned AS (SELECT * FROM offered o WHERE EXISTS (SELECT 1 FROM sessions s"
           "   WHERE s.username = o.guesser AND s.address = o.address AND s.created_at >= o.not_before))"
           // The lock keeps an operator from removing the Tri until this commits; a Tri removed
           // meanwhile is passed over rather than failing the whole statement.
           ", found AS (SELECT o.* FROM sessioned o JOIN tris t ON t.id = o.tri_id FOR KEY SHARE OF t)"
           // Quotas are taken for the attempts that would be recorded, in the rows' order.
           ", taking AS (SELECT q.* FROM unnest(" +
           QuotaArrays::placeholders (parameter + 1) +
           ") WITH ORDINALITY AS q(request, place, quota_key, most, width, taken_at, n)"
           "   WHERE q.request IN (SELECT i FROM found))"
           ", refusals AS (SELECT * FROM limit_take_each(ARRAY(SELECT request FROM taking ORDER BY n),"
           "   ARRAY(SELECT place FROM taking ORDER BY n), ARRAY(SELECT quota_key FROM taking ORDER BY n),"
           "   ARRAY(SELECT most FROM taking ORDER BY n), ARRAY(SELECT width FROM taking ORDER BY n),"
           "   ARRAY(SELECT taken_at FROM taking ORDER BY n)))"
           ", live AS (SELECT f.* FROM found f WHERE NOT EXISTS (SELECT 1 FROM refusals r WHERE r.request = f.i))"
           ", stored AS (INSERT INTO attempts (tri_id, guesser, answer, correct, time_spent, hints, tries,"
           "   close_answer, created_at)"
           "   SELECT tri_id, guesser, answer, FALSE, time_spent, hints, tries, close_answer, $1 FROM live)"
           // One update per Tri: a row updated twice in one statement keeps one change.
           ", met AS (INSERT INTO tri_guessers (tri_id, guesser)"
           "   SELECT DISTINCT l.tri_id, l.guesser FROM live l JOIN tris t ON t.id = l.tri_id"
           "   WHERE l.guesser <> t.maker ON CONFLICT DO NOTHING RETURNING tri_id)"
           ", counted AS (UPDATE tris SET guessers = tris.guessers + c.guessers,"
           "   wrong_answers = tris.wrong_answers + c.wrong"
           "   FROM (SELECT tri_id, sum(guessers) AS guessers, sum(wrong) AS wrong"
           "     FROM (SELECT tri_id, 1 AS guessers, 0 AS wrong FROM met"
           "       UNION ALL SELECT l.tri_id, 0, 1 FROM live l JOIN tris t ON t.id = l.tri_id"
           "         WHERE l.guesser <> t.maker AND NOT EXISTS (SELECT 1 FROM solves s"
           "           WHERE s.tri_id = l.tri_id AND s.guesser = l.guesser)) e"
           "     GROUP BY tri_id) c"
           "   WHERE tris.id = c.tri_id)"
           " SELECT i, EXISTS (SELECT 1 FROM found f WHERE f.i = s.i),"
           "   coalesce((SELECT refused FROM refusals r WHERE r.request = s.i), 0) FROM sessioned s";
}

} // namespace

PostgresWriter::PostgresWriter (Connector connect, CommitObserver observer)
    : connect (std::move (connect)),
      committer ([this] (const auto& batch) { return commitBatch (batch); }, std::move (observer))
{
}

PostgresWriter::~PostgresWriter() = default;

pqxx::connection& PostgresWriter::connectionReady()
{
    if (! connection || ! IdleConnectionUsable (*connection))
    {
        connection = connect();
        preparedSizes.clear();
    }
    return *connection;
}

void PostgresWriter::recordAttempts (pqxx::transaction_base& work, const std::vector<PendingAttempt>& pending)
{
    std::vector<std::string> values;
    for (std::size_t first = 0; first < pending.size(); first += rowsPerStatement)
    {
        const auto end = std::min (pending.size(), first + rowsPerStatement);
        values.assign (1, std::to_string (SecondsSinceEpoch()));
        QuotaArrays quotas;
        for (auto i = first; i < end; ++i)
        {
            const auto& [attempt, address, notBefore, limits, recording] = pending[i];
            // A batch that failed runs again write by write: what its first run found does not count.
            *recording = {};
            values.insert (values.end(), { std::to_string (i), std::to_string (attempt->triId), attempt->guesser,
                                           attempt->answer, std::to_string (attempt->timeSpent),
                                           std::to_string (attempt->hints), std::to_string (attempt->tries), *address,
                                           std::to_string (notBefore), attempt->close ? "true" : "false" });
            quotas.add (static_cast<int> (i), limits->quotas, limits->now);
        }
        for (auto& array : quotas.parameters())
            values.push_back (std::move (array));
        const auto statement = "record_attempts_" + std::to_string (end - first);
        if (preparedSizes.insert (end - first).second)
            connection->prepare (statement, RecordingSql (end - first));
        for (const auto& row : work.exec_prepared (statement, pqxx::prepare::make_dynamic_params (values)))
        {
            auto& recording = *pending[row[0].as<std::size_t>()].recording;
            const auto refused = row[2].as<int>();
            if (! row[1].as<bool>())
                recording = { AttemptOutcome::noSuchTri };
            else if (refused != 0)
                recording = { AttemptOutcome::limited, static_cast<std::size_t> (refused - 1) };
            else
                recording = { AttemptOutcome::recorded };
        }
    }
}

// Turns a failure of one write into what its caller should see.
std::exception_ptr PostgresWriter::translated (std::exception_ptr failure)
{
    return AsStorageError (failure, [this] { connection.reset(); });
}

// All writes of the batch in one transaction. Should one of them fail, the batch is
// rolled back and each write runs again in a transaction of its own, so only the failing
// one is refused.
std::vector<std::exception_ptr> PostgresWriter::commitBatch (const std::vector<const Work*>& batch)
{
    try
    {
        commitTogether (batch);
        return {};
    }
    catch (const pqxx::in_doubt_error& error)
    {
        // The connection broke during the commit: nobody can tell whether it happened.
        connection.reset();
        return std::vector<std::exception_ptr> (batch.size(), std::make_exception_ptr (StorageError (error.what())));
    }
    catch (...)
    {
        if (batch.size() == 1)
            return { translated (std::current_exception()) };
    }
    std::vector<std::exception_ptr> failures (batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i)
    {
        try
        {
            commitTogether ({ batch[i] });
        }
        catch (...)
        {
            failures[i] = translated (std::current_exception());
        }
    }
    return failures;
}

void PostgresWriter::commitTogether (const std::vector<const Work*>& works)
{
    PostgresWriteBatch batch (connectionReady());
    for (const auto* write : works)
        (*write) (batch);
    if (batch.transaction || batch.attempts.size() > rowsPerStatement)
    {
        recordAttempts (batch.work(), batch.attempts);
        batch.transaction->commit();
        return;
    }
    // Attempts alone fit one statement, which commits by itself: one round trip instead
    // of three. Whether a statement whose connection broke was committed is unknown.
    try
    {
        pqxx::nontransaction statement (batch.connection);
        recordAttempts (statement, batch.attempts);
    }
    catch (const pqxx::broken_connection& error)
    {
        throw pqxx::in_doubt_error (error.what());
    }
}

pqxx::transaction_base& PostgresWriteBatch::work()
{
    if (! transaction)
        transaction.emplace (connection);
    return *transaction;
}

} // namespace prismara
