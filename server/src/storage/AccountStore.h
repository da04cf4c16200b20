#pragma once

#include "domain/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace prismara
{

// Where the accounts and their sessions are kept. Every method that writes returns only once
// the write is durable; failures of the storage itself are thrown as StorageError.
class AccountStore
{
public:
    virtual ~AccountStore() = default;

    // False when the name is taken, or another name has the same key (see PlayerName::key).
    virtual bool addUser (const std::string& name, const std::string& nameKey, const std::string& passwordHash) = 0;
    // Creates the account or replaces its password hash.
    virtual void putUser (const std::string& name, const std::string& passwordHash) = 0;
    virtual std::optional<std::string> passwordHash (const std::string& name) = 0;
    // False when there is no such name. Banning also ends the name's sessions.
    virtual bool setBanned (const std::string& name, bool banned) = 0;
    virtual bool isBanned (const std::string& name) = 0;
    // Names stored without a key (made before names had one), oldest first.
    virtual std::vector<std::string> namesWithoutKey() = 0;
    // Gives each name its key, in order, unless another name holds that key already.
    virtual void addNameKeys (const std::vector<std::pair<std::string, std::string>>& namesAndKeys) = 0;

    // Starts a session unless the name is banned, and says whether it did; with replaceOthers
    // the name's other sessions end. The ban is read in the session's transaction, serialised
    // with setBanned: a ban either refuses the session or ends it.
    virtual bool openSession (const Session& session, bool replaceOthers) = 0;
    // Ends the name's session from that device and address, and a session whose device is
    // unknown (opened by account creation) from that address. False when there was none.
    virtual bool closeSession (const std::string& username, const std::string& deviceId,
                               const std::string& address) = 0;
    // True when the name has a session from the address opened at or after notBefore
    // (seconds since the epoch).
    virtual bool hasSession (const std::string& username, const std::string& address, std::int64_t notBefore) = 0;
    // The name when every session from the address opened at or after notBefore belongs to
    // it; empty when there are none or they belong to several names.
    virtual std::optional<std::string> onlyPlayerAt (const std::string& address, std::int64_t notBefore) = 0;
    // Sessions of any name opened at or after notBefore.
    virtual std::int64_t liveSessionCount (std::int64_t notBefore) = 0;
};

} // namespace prismara
