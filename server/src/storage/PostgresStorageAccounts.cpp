/*
 * Keeps accounts, bans and sessions. Reads run one prepared statement on a pooled connection;
 * changes run as closures in the writer's group transaction, and the caller waits for its commit.
 * The closures pass their result out through a captured local. A closure can run a second time
 * when its batch fails, so it must assign that result afresh and have no effects outside the
 * transaction.
 */
#include "storage/PostgresStorage.h"

#include "domain/Clock.h"
#include "storage/PostgresStorageInternals.h"

namespace prismara
{

// The affected row count tells whether the user was added: false means the statement stored no
// row.
bool PostgresStorage::addUser (const std::string& name, const std::string& nameKey, const std::string& passwordHash)
{
    bool added = false;
    writer.run (
        [&] (PostgresWriteBatch& batch)
        {
            added = batch.work()
                        .exec_prepared ("add_user", name, nameKey, passwordHash, SecondsSinceEpoch())
                        .affected_rows() == 1;
        });
    return added;
}

void PostgresStorage::putUser (const std::string& name, const std::string& passwordHash)
{
    writer.run ([&] (PostgresWriteBatch& batch)
                { batch.work().exec_prepared ("put_user", name, passwordHash, SecondsSinceEpoch()); });
}

std::optional<std::string> PostgresStorage::passwordHash (const std::string& name)
{
    const auto result = query ("password_hash", name);
    if (result.empty())
        return std::nullopt;
    return result[0][0].as<std::string>();
}

// The ban and the end of the player's sessions commit together. Lifting a ban leaves sessions
// alone, and a name that matches no row changes nothing and gives false.
bool PostgresStorage::setBanned (const std::string& name, bool banned)
{
    bool found = false;
    writer.run (
        [&] (PostgresWriteBatch& batch)
        {
            found = batch.work().exec_prepared ("set_banned", name, banned).affected_rows() == 1;
            if (found && banned)
                batch.work().exec_prepared ("end_sessions", name);
        });
    return found;
}

// A name without a row counts as not banned.
bool PostgresStorage::isBanned (const std::string& name)
{
    const auto result = query ("is_banned", name);
    return ! result.empty() && result[0][0].as<bool>();
}

std::vector<std::string> PostgresStorage::namesWithoutKey()
{
    std::vector<std::string> names;
    for (const auto& row : query ("names_without_key"))
        names.push_back (row[0].as<std::string>());
    return names;
}

// All pairs share one transaction, so a failure leaves none of them stored.
void PostgresStorage::addNameKeys (const std::vector<std::pair<std::string, std::string>>& namesAndKeys)
{
    writer.run (
        [&] (PostgresWriteBatch& batch)
        {
            for (const auto& [name, key] : namesAndKeys)
                batch.work().exec_prepared ("add_name_key", name, key);
        });
}

bool PostgresStorage::openSession (const Session& session, bool replaceOthers)
{
    bool opened = false;
    writer.run (
        [&] (PostgresWriteBatch& batch)
        {
            // No row back means the session is refused, and the closure leaves before it changes
            // anything.
            opened = ! batch.work().exec_prepared ("lock_unbanned", session.username).empty();
            if (! opened)
                return;
            // Must come before open_session: end_sessions gets only the username and could not
            // tell the new session from the old ones.
            if (replaceOthers)
                batch.work().exec_prepared ("end_sessions", session.username);
            batch.work().exec_prepared ("open_session", session.username, session.deviceId, session.address,
                                        SecondsSinceEpoch());
        });
    return opened;
}

bool PostgresStorage::closeSession (const std::string& username, const std::string& deviceId,
                                    const std::string& address)
{
    bool closed = false;
    // More than one row may match, so any number above 0 counts as closed.
    writer.run (
        [&] (PostgresWriteBatch& batch)
        { closed = batch.work().exec_prepared ("close_session", username, deviceId, address).affected_rows() > 0; });
    return closed;
}

bool PostgresStorage::hasSession (const std::string& username, const std::string& address, std::int64_t notBefore)
{
    return ! query ("has_session", username, address, notBefore).empty();
}

// Gives a name only when exactly one row comes back: with none or with two, the address does not
// point to a single player.
std::optional<std::string> PostgresStorage::onlyPlayerAt (const std::string& address, std::int64_t notBefore)
{
    const auto result = query ("only_players_at", address, notBefore);
    if (result.size() != 1)
        return std::nullopt;
    return result[0][0].as<std::string>();
}

// Reads the first row unchecked, so the statement must return one even when there are no sessions.
std::int64_t PostgresStorage::liveSessionCount (std::int64_t notBefore)
{
    return query ("live_sessions", notBefore)[0][0].as<std::int64_t>();
}

} // namespace prismara
