#pragma once

// What the source files of PostgresStorage share: the connection pool and its queries.

#include "storage/AccountStore.h"
#include "storage/PlayStore.h"
#include "storage/PostgresFailures.h"
#include "storage/PostgresStorage.h"
#include "storage/ScoreStore.h"
#include "storage/TriStore.h"

#include <memory>
#include <pqxx/pqxx>
#include <string>
#include <utility>
#include <vector>

namespace prismara
{

// Statements by name, prepared on every connection.
using PostgresStatements = std::vector<std::pair<const char*, const char*>>;

// The ports, each in its own source file with the statements it uses.
std::unique_ptr<AccountStore> PostgresAccounts (PostgresStorage& storage);
std::unique_ptr<TriStore> PostgresTris (PostgresStorage& storage);
std::unique_ptr<PlayStore> PostgresPlay (PostgresStorage& storage);
std::unique_ptr<ScoreStore> PostgresScores (PostgresStorage& storage);
const PostgresStatements& PostgresAccountStatements();
const PostgresStatements& PostgresTriStatements();
const PostgresStatements& PostgresPlayStatements();
const PostgresStatements& PostgresScoreStatements();

// Borrows a pooled connection for one call. A connection that broke during the call is
// dropped instead of going back to the pool, and one that the server ended while it idled
// (PostgreSQL restarted) is dropped before it is lent.
class PostgresStorage::Lease
{
public:
    explicit Lease (PostgresStorage& storage) : storage (storage)
    {
        std::unique_lock<std::mutex> lock (storage.poolMutex);
        storage.connectionReturned.wait (lock, [&]
                                         { return ! storage.idle.empty() || storage.open < storage.maxConnections; });
        while (! storage.idle.empty())
        {
            connection = std::move (storage.idle.back());
            storage.idle.pop_back();
            if (IdleConnectionUsable (*connection))
                return;
            // Ended by the server while it idled: its place goes to a new connection.
            connection.reset();
            --storage.open;
        }
        ++storage.open;
        lock.unlock();
        try
        {
            connection = storage.connect();
        }
        catch (...)
        {
            giveBack();
            throw;
        }
    }

    ~Lease() { giveBack(); }

    pqxx::connection& operator*() { return *connection; }

    void discard() { connection.reset(); }

private:
    void giveBack()
    {
        {
            std::lock_guard<std::mutex> lock (storage.poolMutex);
            if (connection && connection->is_open())
                storage.idle.push_back (std::move (connection));
            else
                --storage.open;
        }
        storage.connectionReturned.notify_one();
    }

    PostgresStorage& storage;
    std::unique_ptr<pqxx::connection> connection;
};

// Runs work with a pooled connection; database failures become StorageError.
template <typename Work> auto PostgresStorage::withConnection (Work&& work)
{
    Lease lease (*this);
    try
    {
        return work (*lease);
    }
    catch (...)
    {
        std::rethrow_exception (AsStorageError (std::current_exception(), [&lease] { lease.discard(); }));
    }
}

// One prepared statement on a pooled connection, outside a transaction block: a single
// statement needs no BEGIN and COMMIT round trips.
template <typename... Parameters>
pqxx::result PostgresStorage::query (const char* statement, const Parameters&... parameters)
{
    return withConnection (
        [&] (pqxx::connection& connection)
        {
            pqxx::nontransaction work (connection);
            return work.exec_prepared (statement, parameters...);
        });
}

} // namespace prismara
