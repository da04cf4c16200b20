/*
 * Opens the game's PostgreSQL storage: brings the schema up to date and makes connections with
 * their statements prepared. The constructor wires the writer, the limit book and the four stores
 * to this object, then borrows the first pooled connection for the migrations. connect() serves
 * the pool, and the writer and limit book get it as a callback.
 */
#include "storage/PostgresStorage.h"

#include "domain/Clock.h"
#include "domain/StorageError.h"
#include "storage/Migrations.h"
#include "storage/PostgresStorageInternals.h"

#include <pqxx/pqxx>

namespace prismara
{

namespace
{

// Any number for the advisory lock that keeps two starting servers from migrating at once.
constexpr long migrationLockKey = 0x5072697300;

// The limit book's statements on the pool.
const std::pair<const char*, const char*> limitStatements[] = {
    { "limit_count_failure", "SELECT limit_count_failure($1::text[], $2::integer[], $3, $4, $5, $6)" },
    { "limit_take_back", "UPDATE limit_counts SET count = count - 1 WHERE key = $1 AND count > 0" },
    // A count of 0 stays until its time, like a key that was never counted.
    { "limit_forget", "UPDATE limit_counts SET count = 0 WHERE key = $1" },
};

// A second server waits at the advisory lock and reads the version only after getting it, so it
// finds the first server's migrations already recorded.
void Migrate (pqxx::connection& connection)
{
    pqxx::nontransaction lock (connection);
    lock.exec ("SELECT pg_advisory_lock(" + std::to_string (migrationLockKey) + ")");
    try
    {
        lock.exec ("CREATE TABLE IF NOT EXISTS schema_version ("
                   " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)");
        const auto current = lock.exec ("SELECT coalesce(max(version), 0) FROM schema_version")[0][0].as<int>();
        // Ends this transaction object, as pqxx allows one at a time on a connection. The advisory
        // lock belongs to the session and stays held.
        lock.commit();
        for (const auto& migration : Migrations::pendingAfter ("postgres", current))
        {
            // A migration and its version row commit together, so after a failure the next start
            // resumes at the migration that failed.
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
    // The connection goes back to the pool, where its session would otherwise keep the lock.
    pqxx::nontransaction unlock (connection);
    unlock.exec ("SELECT pg_advisory_unlock(" + std::to_string (migrationLockKey) + ")");
}

} // namespace

// A limit below 1 becomes 1, since with 0 a Lease would wait forever for a connection.
PostgresStorage::PostgresStorage (const std::string& url, int maxConnections, CommitObserver observeCommits)
    : url (url), maxConnections (maxConnections < 1 ? 1 : maxConnections),
      writer ([this] { return connect(); }, std::move (observeCommits)),
      limitBook (*this, [this] { return connect(); }), accountStore (PostgresAccounts (*this)),
      triStore (PostgresTris (*this)), playStore (PostgresPlay (*this)), scoreStore (PostgresScores (*this))
{
    withConnection (
        [] (pqxx::connection& connection)
        {
            Migrate (connection);
            return 0;
        });
}

PostgresStorage::~PostgresStorage() = default;

// Prepared statements belong to one session, so every new connection prepares them all again;
// their names must differ across the lists.
std::unique_ptr<pqxx::connection> PostgresStorage::connect()
{
    try
    {
        auto connection = std::make_unique<pqxx::connection> (url);
        for (const auto* statements : { &PostgresAccountStatements(), &PostgresTriStatements(),
                                        &PostgresPlayStatements(), &PostgresScoreStatements() })
            for (const auto& [name, sql] : *statements)
                connection->prepare (name, sql);
        for (const auto& [name, sql] : limitStatements)
            connection->prepare (name, sql);
        return connection;
    }
    catch (const pqxx::failure& error)
    {
        // A statement that cannot be prepared ends up here too.
        throw StorageError (std::string ("postgres: cannot connect: ") + error.what());
    }
}

} // namespace prismara
