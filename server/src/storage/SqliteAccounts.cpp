/*
 * Keeps accounts and their sessions in the SQLite tables users and sessions. Methods that change
 * rows hand a lambda to storage.write; where they report an outcome, the lambda sets a local
 * captured by reference, which is returned once write has come back. Reads go to a reader
 * connection instead, held for as long as the rows are being walked. The two tables are tied
 * together by bans: setBanned deletes the player's sessions, and openSession looks at the ban
 * before it inserts one. Sessions store when they were opened rather than when they end, so
 * callers pass notBefore as the oldest acceptable time.
 */
#include "domain/Clock.h"
#include "storage/SqliteStorageInternals.h"

namespace prismara
{

namespace
{

class SqliteAccountStore : public AccountStore
{
public:
    explicit SqliteAccountStore (SqliteStorage& storage) : storage (storage) {}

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
    SqliteStorage& storage;
};

} // namespace

std::unique_ptr<AccountStore> SqliteAccounts (SqliteStorage& storage)
{
    return std::make_unique<SqliteAccountStore> (storage);
}

// Returns false without changing anything when the new row clashes with a uniqueness rule of the
// table. DO NOTHING names no column, so a clash on any unique column counts, not just one on name.
bool SqliteAccountStore::addUser (const std::string& name, const std::string& nameKey, const std::string& passwordHash)
{
    bool added = false;
    storage.write (
        [&] (SqliteConnection& db)
        {
            db.statement ("INSERT INTO users (name, name_key, password_hash, created_at) VALUES (?, ?, ?, ?)"
                          " ON CONFLICT DO NOTHING")
                .bind (name, nameKey, passwordHash, SecondsSinceEpoch())
                .run();
            // A skipped insert leaves changes() at 0, so 1 means that this call created the
            // account.
            added = db.changes() == 1;
        });
    return added;
}

// Creates the account or, when the name exists, replaces only its password hash: created_at, the
// ban and the totals of an existing row stay as they were. No name_key is written here;
// addNameKeys can fill it in where it is null.
void SqliteAccountStore::putUser (const std::string& name, const std::string& passwordHash)
{
    storage.write (
        [&] (SqliteConnection& db)
        {
            db.statement ("INSERT INTO users (name, password_hash, created_at) VALUES (?, ?, ?)"
                          " ON CONFLICT (name) DO UPDATE SET password_hash = excluded.password_hash")
                .bind (name, passwordHash, SecondsSinceEpoch())
                .run();
        });
}

// Gives nullopt when no account has this name, because the row callback then never runs.
std::optional<std::string> SqliteAccountStore::passwordHash (const std::string& name)
{
    SqliteStorage::ReaderLease db (storage);
    std::optional<std::string> hash;
    (*db)
        .statement ("SELECT password_hash FROM users WHERE name = ?")
        .bind (name)
        .forEachRow ([&] (auto& row) { hash = row.text (0); });
    return hash;
}

// Returns whether the account exists, not whether the flag changed: SQLite counts a matched row
// even when the new value equals the old, so banning a banned player still gives true.
bool SqliteAccountStore::setBanned (const std::string& name, bool banned)
{
    bool found = false;
    storage.write (
        [&] (SqliteConnection& db)
        {
            db.statement ("UPDATE users SET banned = ? WHERE name = ?").bind (std::int64_t{ banned }, name).run();
            // Has to be read before the DELETE below, which would replace the count with the
            // number of sessions removed.
            found = db.changes() == 1;
            // The sessions go in the same write as the flag, so a ban also ends logins that are
            // already open. Lifting the ban does not bring them back; the player has to open a new
            // session.
            if (found && banned)
                db.statement ("DELETE FROM sessions WHERE username = ?").bind (name).run();
        });
    return found;
}

bool SqliteAccountStore::isBanned (const std::string& name)
{
    return storage.read ([&] (SqliteConnection& db)
                         { return ReadInteger (db, "SELECT banned FROM users WHERE name = ?", name); }) != 0;
}

std::vector<std::string> SqliteAccountStore::namesWithoutKey()
{
    SqliteStorage::ReaderLease db (storage);
    std::vector<std::string> names;
    (*db)
        .statement ("SELECT name FROM users WHERE name_key IS NULL ORDER BY created_at, name")
        .bind()
        .forEachRow ([&] (auto& row) { names.push_back (row.text (0)); });
    return names;
}

// Can be run again with the same pairs: the IS NULL condition leaves keys that are already set
// alone. OR IGNORE skips a row whose key would break a uniqueness constraint and lets the rest of
// the list go on, so such a name keeps its null key and shows up in namesWithoutKey again.
void SqliteAccountStore::addNameKeys (const std::vector<std::pair<std::string, std::string>>& namesAndKeys)
{
    storage.write (
        [&] (SqliteConnection& db)
        {
            for (const auto& [name, key] : namesAndKeys)
                db.statement ("UPDATE OR IGNORE users SET name_key = ? WHERE name = ? AND name_key IS NULL")
                    .bind (key, name)
                    .run();
        });
}

bool SqliteAccountStore::openSession (const Session& session, bool replaceOthers)
{
    bool opened = false;
    // One writer does every write in turn, so no ban commits between this read and the insert.
    storage.write (
        [&] (SqliteConnection& db)
        {
            bool banned = false;
            db.statement ("SELECT banned FROM users WHERE name = ?")
                .bind (session.username)
                .forEachRow ([&] (auto& row) { banned = row.integer (0) != 0; });
            // Decided before anything is deleted or inserted, so a refused player's session rows
            // are left untouched.
            opened = ! banned;
            if (banned)
                return;
            // Must come before the insert, or it would delete the new session too.
            if (replaceOthers)
                db.statement ("DELETE FROM sessions WHERE username = ?").bind (session.username).run();
            // A device holds one session per player. Opening again from the same device moves that
            // row to the new address and restarts its age, while sessions on other devices remain
            // unless replaceOthers removed them.
            db.statement ("INSERT INTO sessions (username, device_id, address, created_at) VALUES (?, ?, ?, ?)"
                          " ON CONFLICT (username, device_id)"
                          " DO UPDATE SET address = excluded.address, created_at = excluded.created_at")
                .bind (session.username, session.deviceId, session.address, SecondsSinceEpoch())
                .run();
        });
    return opened;
}

bool SqliteAccountStore::closeSession (const std::string& username, const std::string& deviceId,
                                       const std::string& address)
{
    bool closed = false;
    storage.write (
        [&] (SqliteConnection& db)
        {
            db.statement ("DELETE FROM sessions WHERE username = ? AND address = ? AND device_id IN (?, '')")
                .bind (username, address, deviceId)
                .run();
            // The IN list can match two device ids, so more than one row may go; any deletion
            // counts as closed.
            closed = db.changes() > 0;
        });
    return closed;
}

bool SqliteAccountStore::hasSession (const std::string& username, const std::string& address, std::int64_t notBefore)
{
    SqliteStorage::ReaderLease db (storage);
    return SessionExists (*db, username, address, notBefore);
}

// Names a player only when the address points to exactly one. DISTINCT folds one player's several
// devices into a single name, and LIMIT 2 is enough to tell one from many. Three sessions of the
// same player give that name; sessions of two players, or none at all, give nullopt.
std::optional<std::string> SqliteAccountStore::onlyPlayerAt (const std::string& address, std::int64_t notBefore)
{
    SqliteStorage::ReaderLease db (storage);
    std::vector<std::string> names;
    (*db)
        .statement ("SELECT DISTINCT username FROM sessions WHERE address = ? AND created_at >= ? LIMIT 2")
        .bind (address, notBefore)
        .forEachRow ([&] (auto& row) { names.push_back (row.text (0)); });
    if (names.size() != 1)
        return std::nullopt;
    return names.front();
}

// Counts sessions, not players: someone logged in on two devices adds 2.
std::int64_t SqliteAccountStore::liveSessionCount (std::int64_t notBefore)
{
    SqliteStorage::ReaderLease db (storage);
    std::int64_t sessions = 0;
    (*db)
        .statement ("SELECT count(*) FROM sessions WHERE created_at >= ?")
        .bind (notBefore)
        .forEachRow ([&] (auto& row) { sessions = row.integer (0); });
    return sessions;
}

} // namespace prismara
