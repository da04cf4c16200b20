#pragma once

#include "storage/MemoryLimitBook.h"
#include "storage/SqliteConnection.h"
#include "storage/SqliteWriter.h"
#include "storage/Storage.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace prismara
{

// The game's storage in one SQLite file (WAL mode, synchronous FULL) inside a data
// directory, created with its schema on first start. Writes go through the SqliteWriter's
// group commits; reads use a pool of connections that run side by side.
class SqliteStorage : public Storage
{
public:
    static constexpr const char* fileName = "prismara.sqlite3";

    // Past walLimitBytes the write-ahead log is written back into the database after a
    // commit and, at its next reuse, cut down to that size.
    explicit SqliteStorage (const std::string& directory, std::uintmax_t walLimitBytes = 16 << 20,
                            CommitObserver observeCommits = {});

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
    void addMissingSubjects (const std::vector<std::string>& words) override;
    std::vector<Subject> subjects() override;
    std::vector<PlayerSummary> players() override;
    std::vector<TriSummary> tris() override;
    std::int64_t addTri (const std::string& maker, std::int64_t subjectId, const std::string& data) override;
    std::optional<StoredTri> tri (std::int64_t id) override;
    std::vector<TriCandidate> guessCandidates (int limit, double startShare, const std::string& excluded) override;
    std::optional<TriCounts> triCounts (std::int64_t id) override;
    std::vector<PublicTri> recentPublicTris (int limit) override;
    std::optional<PublicTri> publicTri (std::int64_t id) override;
    bool removeTri (std::int64_t id) override;
    AttemptRecording addAttempt (const Attempt& attempt, const std::string& address, std::int64_t notBefore,
                                 const AttemptQuotas& quotas) override;
    std::optional<GuessHistory> guessHistory (std::int64_t triId, const std::string& guesser) override;
    HintCount addHint (std::int64_t triId, const std::string& guesser, const std::string& address,
                       std::int64_t notBefore, std::int64_t mostHints) override;
    HelpOutcome giveUp (std::int64_t triId, const std::string& guesser, const std::string& address,
                        std::int64_t notBefore) override;
    std::vector<Scorer> topScorers (ScoreRole role, std::optional<std::int64_t> since, int limit,
                                    const std::string& excluded) override;
    std::int64_t trisMadeBy (const std::string& maker) override;
    SolveSummary solvesOfTrisBy (const std::string& maker) override;
    GuessSummary solvesBy (const std::string& guesser) override;
    LimitBook& limits() override;

private:
    class ReaderLease;

    std::int64_t count (const std::string& sql, const std::string& key);
    SolveSummary solveSummary (const std::string& sql, const std::string& key);
    // Runs help in a write once the guesser's session and the Tri are found, and the Tri is not
    // the guesser's own.
    template <typename Help>
    HelpOutcome helpWith (std::int64_t triId, const std::string& guesser, const std::string& address,
                          std::int64_t notBefore, Help&& help);

    const std::string path;
    std::mutex readersMutex;
    std::vector<std::unique_ptr<SqliteConnection>> idleReaders;
    SqliteWriter writer;
    // One process owns the file, so its limits live in its memory.
    MemoryLimitBook limitBook;
};

} // namespace prismara
