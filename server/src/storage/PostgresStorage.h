#pragma once

#include "storage/PostgresLimitBook.h"
#include "storage/PostgresWriter.h"
#include "storage/Storage.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <pqxx/connection>
#include <pqxx/result>
#include <string>
#include <vector>

namespace prismara
{

// The game's storage in a PostgreSQL database shared by any number of server processes.
// Reads run on pooled connections; writes go through a group committer on a connection of
// their own. PostgreSQL's own commit makes every acknowledged write durable (its
// defaults: fsync and synchronous_commit on).
class PostgresStorage : public Storage
{
public:
    // Connects, applies the schema migrations that are missing and keeps up to
    // maxConnections connections open.
    PostgresStorage (const std::string& url, int maxConnections, CommitObserver observeCommits = {});
    ~PostgresStorage() override;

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
    std::int64_t trisMadeBy (const std::string& maker) override;
    SolveSummary solvesOfTrisBy (const std::string& maker) override;
    GuessSummary solvesBy (const std::string& guesser) override;
    std::optional<GuessHistory> guessHistory (std::int64_t triId, const std::string& guesser) override;
    HintCount addHint (std::int64_t triId, const std::string& guesser, const std::string& address,
                       std::int64_t notBefore, std::int64_t mostHints) override;
    HelpOutcome giveUp (std::int64_t triId, const std::string& guesser, const std::string& address,
                        std::int64_t notBefore) override;
    std::vector<Scorer> topScorers (ScoreRole role, std::optional<std::int64_t> since, int limit,
                                    const std::string& excluded) override;
    LimitBook& limits() override;

private:
    friend class PostgresLimitBook;
    class Lease;

    std::unique_ptr<pqxx::connection> connect();
    template <typename Work> auto withConnection (Work&& work);
    template <typename... Parameters> pqxx::result query (const char* statement, const Parameters&... parameters);
    // Runs help in a write once the guesser's session and the Tri are found, and the Tri is not
    // the guesser's own.
    template <typename Help>
    HelpOutcome helpWith (std::int64_t triId, const std::string& guesser, const std::string& address,
                          std::int64_t notBefore, Help&& help);

    const std::string url;
    const int maxConnections;
    std::mutex poolMutex;
    std::condition_variable connectionReturned;
    std::vector<std::unique_ptr<pqxx::connection>> idle;
    int open = 0;
    // Connects only when it first writes, which is after the migrations.
    PostgresWriter writer;
    PostgresLimitBook limitBook;
};

} // namespace prismara
