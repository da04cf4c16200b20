/*
 * Keeps accounts and login sessions in PostgreSQL behind the AccountStore interface.
 * PostgresAccountStatements pairs each SQL text with the name by which the methods below call it.
 * Lookups go through storage.query, while changes are handed to storage.write as a function that
 * works on a write batch. Those functions put their answers in local variables captured by
 * reference, so the methods rely on write having run them before it returns. Bans and logins meet
 * on the user's row: opening a session locks it, and a ban updates it before deleting sessions.
 */
#include "domain/Clock.h"
#include "storage/PostgresStorageInternals.h"

namespace prismara
{

namespace
{

class PostgresAccountStore : public AccountStore
{
public:
    explicit PostgresAccountStore (PostgresStorage& storage) : storage (storage) {}

    bool addUser (const std::string& name, const std::string& nameKey, const std::string& passwordHash) override;
    void putUser (const std::string& name, const std::string& passwordHash) override;
    std::optional<std::string> passwordHash (const std::string& name) override;
    bool setBanned (const std::string& name, bool banned) override;
    bool isBanned (const std::string& name) override;
    std::vector<std::string> namesWithoutKey() override;
    void addNameKeys (const std::vector<std::pair<std::string, std::string>>& namesAndKeys) override;
    bool openSession (const Session& session, bool replaceOthers) override;
    bool closeSession (const std::string& username, const std::string& deviceId, const std::string& address) override;
    bool hasSession (const std::string& username, const std::string& address, std::int64_t notBefore) override;
    std::optional<std::string> onlyPlayerAt (const std::string& address, std::int64_t notBefore) override;
    std::int64_t liveSessionCount (std::int64_t notBefore) override;

private:
    // Borrowed, so the storage has to outlive this store.
    PostgresStorage& storage;
};

} // namespace

const PostgresStatements& PostgresAccountStatements()
{
    // Names and parameter order must match the calls below, since nothing checks them at compile
    // time. put_user leaves created_at and name_key of an existing account untouched. open_session
    // keeps one row per username and device, so a repeated login refreshes its address and time.
    static const PostgresStatements statements = {
        { "add_user", "INSERT INTO users (name, name_key, password_hash, created_at) VALUES ($1, $2, $3, $4)"
                      " ON CONFLICT DO NOTHING" },
        { "put_user", "INSERT INTO users (name, password_hash, created_at) VALUES ($1, $2, $3)"
                      " ON CONFLICT (name) DO UPDATE SET password_hash = excluded.password_hash" },
        { "password_hash", "SELECT password_hash FROM users WHERE name = $1" },
        { "names_without_key", "SELECT name FROM users WHERE name_key IS NULL ORDER BY created_at, name" },
        { "add_name_key", "UPDATE users SET name_key = $2 WHERE name = $1 AND name_key IS NULL"
                          " AND NOT EXISTS (SELECT 1 FROM users WHERE name_key = $2)" },
        { "set_banned", "UPDATE users SET banned = $2 WHERE name = $1" },
        { "is_banned", "SELECT banned FROM users WHERE name = $1" },
        // The share lock waits for a ban under way and holds off one that starts later until the
        // session is committed, so the ban's own deletion of sessions sees it.
        { "lock_unbanned", "SELECT 1 FROM users WHERE name = $1 AND NOT banned FOR SHARE" },
        { "end_sessions", "DELETE FROM sessions WHERE username = $1" },
        { "open_session", "INSERT INTO sessions (username, device_id, address, created_at) VALUES ($1, $2, $3, $4)"
                          " ON CONFLICT (username, device_id)"
                          " DO UPDATE SET address = excluded.address, created_at = excluded.created_at" },
        { "close_session", "DELETE FROM sessions WHERE username = $1 AND address = $3 AND device_id IN ($2, '')" },
        { "has_session", "SELECT 1 FROM sessions WHERE username = $1 AND address = $2 AND created_at >= $3 LIMIT 1" },
        { "live_sessions", "SELECT count(*) FROM sessions WHERE created_at >= $1" },
        { "only_players_at", "SELECT DISTINCT username FROM sessions WHERE address = $1 AND created_at >= $2 LIMIT 2" },
    };
    return statements;
}

std::unique_ptr<AccountStore> PostgresAccounts (PostgresStorage& storage)
{
    return std::make_unique<PostgresAccountStore> (storage);
}

bool PostgresAccountStore::addUser (const std::string& name, const std::string& nameKey,
                                    const std::string& passwordHash)
{
    bool added = false;
    storage.write (
        [&] (PostgresWriteBatch& batch)
        {
            // ON CONFLICT DO NOTHING without a target covers every unique constraint of the table,
            // so a clash inserts no row and raises no error. One affected row therefore means the
            // account is new.
            added = batch.work()
                        .exec_prepared ("add_user", name, nameKey, passwordHash, SecondsSinceEpoch())
                        .affected_rows() == 1;
        });
    return added;
}

void PostgresAccountStore::putUser (const std::string& name, const std::string& passwordHash)
{
    storage.write ([&] (PostgresWriteBatch& batch)
                   { batch.work().exec_prepared ("put_user", name, passwordHash, SecondsSinceEpoch()); });
}

std::optional<std::string> PostgresAccountStore::passwordHash (const std::string& name)
{
    const auto result = storage.query ("password_hash", name);
    // No row means no such user, which the caller can tell from a stored hash.
    if (result.empty())
        return std::nullopt;
    return result[0][0].as<std::string>();
}

bool PostgresAccountStore::setBanned (const std::string& name, bool banned)
{
    bool found = false;
    storage.write (
        [&] (PostgresWriteBatch& batch)
        {
            // PostgreSQL counts matched rows even when the value stays the same, so banning a
            // banned user again still returns true; only an unknown name gives false.
            found = batch.work().exec_prepared ("set_banned", name, banned).affected_rows() == 1;
            // The update comes first because it locks the user's row. Were the sessions deleted
            // before it, a login could slip in between and survive the ban. Lifting a ban does not
            // bring the ended sessions back.
            if (found && banned)
                batch.work().exec_prepared ("end_sessions", name);
        });
    return found;
}

bool PostgresAccountStore::isBanned (const std::string& name)
{
    const auto result = storage.query ("is_banned", name);
    // An unknown name counts as not banned here, whereas openSession refuses it.
    return ! result.empty() && result[0][0].as<bool>();
}

std::vector<std::string> PostgresAccountStore::namesWithoutKey()
{
    std::vector<std::string> names;
    // Oldest accounts come first, so passing the names on in this order gives an older account
    // first claim to a key.
    for (const auto& row : storage.query ("names_without_key"))
        names.push_back (row[0].as<std::string>());
    return names;
}

void PostgresAccountStore::addNameKeys (const std::vector<std::pair<std::string, std::string>>& namesAndKeys)
{
    storage.write (
        [&] (PostgresWriteBatch& batch)
        {
            // Each update sees those before it in the transaction. Given ("Ann", "ann") and then
            // ("ANN", "ann"), the first takes the key, and the second finds it in use and stays
            // without one.
            for (const auto& [name, key] : namesAndKeys)
                batch.work().exec_prepared ("add_name_key", name, key);
        });
}

bool PostgresAccountStore::openSession (const Session& session, bool replaceOthers)
{
    bool opened = false;
    storage.write (
        [&] (PostgresWriteBatch& batch)
        {
            // The row is empty for an unknown name as well as for a banned one, and in both cases
            // nothing is written.
            opened = ! batch.work().exec_prepared ("lock_unbanned", session.username).empty();
            if (! opened)
                return;
            // This has to precede the insert, or it would delete the new session too. It ends the
            // sessions of all the user's devices, including this one.
            if (replaceOthers)
                batch.work().exec_prepared ("end_sessions", session.username);
            batch.work().exec_prepared ("open_session", session.username, session.deviceId, session.address,
                                        SecondsSinceEpoch());
        });
    return opened;
}

bool PostgresAccountStore::closeSession (const std::string& username, const std::string& deviceId,
                                         const std::string& address)
{
    bool closed = false;
    // The statement accepts two device ids, so more than one row may go; any deletion counts as
    // closed.
    storage.write (
        [&] (PostgresWriteBatch& batch)
        { closed = batch.work().exec_prepared ("close_session", username, deviceId, address).affected_rows() > 0; });
    return closed;
}

bool PostgresAccountStore::hasSession (const std::string& username, const std::string& address, std::int64_t notBefore)
{
    // The bound is inclusive and compared with times written by SecondsSinceEpoch, so notBefore
    // has to be in seconds since the epoch.
    return ! storage.query ("has_session", username, address, notBefore).empty();
}

std::optional<std::string> PostgresAccountStore::onlyPlayerAt (const std::string& address, std::int64_t notBefore)
{
    const auto result = storage.query ("only_players_at", address, notBefore);
    // Two rows are enough to tell one player from several. One player on two devices gives one
    // distinct name and is returned; three players give two rows and, like none at all, an empty
    // result.
    if (result.size() != 1)
        return std::nullopt;
    return result[0][0].as<std::string>();
}

std::int64_t PostgresAccountStore::liveSessionCount (std::int64_t notBefore)
{
    // An aggregate without GROUP BY yields a row even for an empty table, so the first row can be
    // read unchecked. It counts sessions, so a player on two devices counts twice.
    return storage.query ("live_sessions", notBefore)[0][0].as<std::int64_t>();
}

} // namespace prismara
