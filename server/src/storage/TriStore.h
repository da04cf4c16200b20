#pragma once

#include "domain/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prismara
{

// Where the subjects and the Tris are kept, and what the gallery shows of them. Every method
// that writes returns only once the write is durable; failures of the storage itself are
// thrown as StorageError.
class TriStore
{
public:
    virtual ~TriStore() = default;

    // Adds the words not stored yet, in order; stored words keep their ids.
    virtual void addMissingSubjects (const std::vector<std::string>& words) = 0;
    virtual std::vector<Subject> subjects() = 0;

    // Adds the Tri and counts it among its maker's.
    virtual std::int64_t addTri (const std::string& maker, std::int64_t subjectId, const std::string& data) = 0;
    virtual std::optional<StoredTri> tri (std::int64_t id) = 0;
    // Every Tri newest first, for operators.
    virtual std::vector<TriSummary> tris() = 0;
    // Tris a guesser may be handed, from two index walks: up to limit Tris with the fewest
    // solves (newest first among equals), then the limit Tris from the id at the share
    // startShare (0 to 1) of the newest id onwards. Tris made, solved or given up by the
    // excluded player (none when empty) and of banned makers are left out of both; the first
    // walk goes on past them, the second does not. A Tri may come twice.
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
};

} // namespace prismara
