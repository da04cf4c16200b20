#pragma once

#include "domain/Records.h"
#include "storage/LimitBook.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace prismara
{

// The quotas an attempt counts against, at the time now (see LimitBook::take).
struct AttemptQuotas
{
    std::vector<Quota> quotas;
    std::int64_t now = 0;
};

// What became of an attempt offered for recording; when it was limited, the index of the
// quota that was used up.
struct AttemptRecording
{
    AttemptOutcome outcome = AttemptOutcome::noSession;
    std::size_t refusedQuota = 0;
};

// Where the game keeps its accounts, sessions, subjects, Tris and attempts. Every
// method that writes returns only once the write is durable. Failures of the storage
// itself are thrown as StorageError.
class Storage
{
public:
    virtual ~Storage() = default;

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

    // Adds the words not stored yet, in order; stored words keep their ids.
    virtual void addMissingSubjects (const std::vector<std::string>& words) = 0;
    virtual std::vector<Subject> subjects() = 0;

    // Every player by name, and every Tri newest first, for operators.
    virtual std::vector<PlayerSummary> players() = 0;
    virtual std::vector<TriSummary> tris() = 0;

    virtual std::int64_t addTri (const std::string& maker, std::int64_t subjectId, const std::string& data) = 0;
    virtual std::optional<StoredTri> tri (std::int64_t id) = 0;
    // Tris a guesser may be handed, from two index walks: up to limit Tris with the fewest
    // solves (newest first among equals), then the limit Tris from the id at the share
    // startShare (0 to 1) of the newest id onwards. Tris made or solved by the excluded
    // player (none when empty) and of banned makers are left out of both; the first walk
    // goes on past them, the second does not. A Tri may come twice.
    virtual std::vector<TriCandidate> guessCandidates (int limit, double startShare, const std::string& excluded) = 0;
    // Empty when there is no such Tri.
    virtual std::optional<TriCounts> triCounts (std::int64_t id) = 0;
    // The newest Tris of makers who are not banned, newest first, at most limit: a walk down
    // the primary key that passes over banned makers' Tris.
    virtual std::vector<PublicTri> recentPublicTris (int limit) = 0;
    // Empty when there is no such Tri or its maker is banned.
    virtual std::optional<PublicTri> publicTri (std::int64_t id) = 0;
    // Deletes the Tri with its attempts and solves, and takes back what it added to the
    // counts beside its maker's and its solvers' accounts, so every count stays what a
    // recount of the stored rows gives. False when there is no such Tri.
    virtual bool removeTri (std::int64_t id) = 0;

    // Records the attempt when its guesser has a session from the address opened at or
    // after notBefore, the Tri is stored, and the attempt counts against its quotas (see
    // LimitBook::take), all in the same trip to the storage as the write: every answer is
    // counted, so this saves a trip per answer. Otherwise nothing is recorded or counted,
    // and the outcome says why, in that order.
    virtual AttemptRecording addAttempt (const Attempt& attempt, const std::string& address, std::int64_t notBefore,
                                         const AttemptQuotas& quotas) = 0;
    // Empty when there is no such Tri.
    virtual std::optional<GuessHistory> guessHistory (std::int64_t triId, const std::string& guesser) = 0;

    // Counts one more hint for the guesser and Tri, up to mostHints, when the guesser has a
    // session as for addAttempt and did not make the Tri.
    virtual HintCount addHint (std::int64_t triId, const std::string& guesser, const std::string& address,
                               std::int64_t notBefore, std::int64_t mostHints) = 0;
    // Records that the guesser gave up on the Tri, so they can no longer solve it: a guesser
    // who did not solve it, for its difficulty, and one more Tri given up in their
    // statistics. A Tri already solved or given up, or one's own, changes nothing.
    virtual HelpOutcome giveUp (std::int64_t triId, const std::string& guesser, const std::string& address,
                                std::int64_t notBefore) = 0;

    // The players with the most points, most first (equal points by name), at most limit,
    // leaving out banned names and the excluded one: all of them, or only those earned from
    // solves at or after since (seconds since the epoch).
    virtual std::vector<Scorer> topScorers (ScoreRole role, std::optional<std::int64_t> since, int limit,
                                            const std::string& excluded) = 0;

    // Statistics are counts kept beside each account and updated in the transaction of the
    // write that changes them: one row to read, however many Tris and answers there are.
    virtual std::int64_t trisMadeBy (const std::string& maker) = 0;
    // A solve is a player's first correct answer to a Tri someone else made; answering
    // again, or answering one's own Tri, is recorded as an attempt but counts for nothing.
    // The points are the makers' for solves of their Tris, and the guessers' for theirs.
    virtual SolveSummary solvesOfTrisBy (const std::string& maker) = 0;
    virtual GuessSummary solvesBy (const std::string& guesser) = 0;

    // Where the counts behind the game's limits are kept, as widely shared as the storage.
    virtual LimitBook& limits() = 0;
};

} // namespace prismara
