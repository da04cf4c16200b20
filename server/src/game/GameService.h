#pragma once

#include "domain/LoginRefusal.h"
#include "game/LoginThrottle.h"
#include "game/PasswordHasher.h"
#include "game/Play.h"
#include "game/PlayLimits.h"
#include "game/Refusal.h"
#include "game/Requests.h"
#include "game/ReturningPlayers.h"
#include "game/TriSubjects.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace prismara
{

class AccountStore;
class ScoreStore;
class Storage;
class TriStore;

struct GameSettings
{
    std::string guestPassword;
    std::string clientVersion = "1.0.0";
    std::string versionMessage;
    std::string versionLink;
    std::chrono::seconds sessionLifetime = std::chrono::hours (24 * 30);
    PlayLimitSettings limits;
};

struct VersionInfo
{
    std::string version;
    std::string message;
    std::string link;
};

// How many Tris a player made and how often others solved them.
struct TriStats
{
    std::int64_t created;
    SolveSummary solves;
};

// How an answer was judged: right, or wrong and perhaps close to the subject.
struct Verdict
{
    bool correct;
    bool close;
    // What the answer earned the player: only a scoring solve earns anything.
    std::int64_t points;
};

// The hints given to a player for a Tri so far, and what the last one shows.
struct Hint
{
    std::int64_t count;
    std::string text;
};

struct TriToGuess
{
    std::int64_t id;
    std::string maker;
    std::string data;
};

// The game's rules: who may log in and act, which subjects and Tris are handed out,
// how answers are judged and how statistics read. Every refusal is thrown as a Refusal
// whose text the player sees.
class GameService
{
public:
    static constexpr const char* guestName = "Anonymous";

    // The limits count in the storage's limit book.
    GameService (Storage& storage, PasswordHasher& hasher, GameSettings settings,
                 LoginRefusalListener loginRefused = {});

    // Stores the shipped subjects that are new and makes sure the guest account exists
    // with the configured password. Call once before serving.
    void start();

    VersionInfo version() const;

    void createUser (const std::string& name, const std::string& password, const std::string& address);
    void logIn (const std::string& name, const std::string& password, const std::string& deviceId,
                const std::string& address);
    // Whether the player logged in with the right password from this device or address
    // before, so that their log-in may pass a flood of strangers' (see ReturningPlayers).
    bool isReturning (const std::string& name, const std::string& deviceId, const std::string& address) const;
    // For operators: the player's new password works from the next log-in.
    void resetPassword (const std::string& name, const std::string& password);
    void logOut (const std::string& name, const std::string& deviceId, const std::string& address);
    // Sessions that are still valid, of all players.
    std::int64_t liveSessions();

    TriStats triStats (const std::string& name);
    // How often the player solved others' Tris.
    GuessSummary guessStats (const std::string& name);

    Subject randomSubject() const;
    std::int64_t uploadTri (const NewTri& tri, const std::string& address);

    // When every live session from the address is one player's, never a Tri that player
    // made or solved.
    TriToGuess triToGuess (const std::string& address);
    // Correct when the answer names the Tri's subject; a first solve earns points (see Points),
    // and a Tri the player gave up on can no longer be solved.
    Verdict takeAGuess (const Guess& guess, const std::string& address);
    // The next hint for the Tri (see HintText); none for one's own Tri. Counts as an answer
    // towards the answer limit, since hints too give the subject away.
    Hint hint (const HelpRequest& request, const std::string& address);
    // The Tri's subject, after which the player cannot solve it. Counts as an answer.
    std::string giveUp (const HelpRequest& request, const std::string& address);

private:
    Refusal refusedLogIn (LoginRefusal cause, Refusal refusal) const;
    void requireSession (const std::string& name, const std::string& address);
    std::int64_t oldestLiveSessionStart() const;
    void requireKnownPlayer (const std::string& name);
    std::int64_t subjectOfTri (std::int64_t triId);
    // The subject of the Tri a player asks help with; the request is not counted yet.
    std::string subjectToHelpWith (const HelpRequest& request);
    // The quotas the player's answer (or request for help) counts against.
    AttemptQuotas answerQuotas (const std::string& name, std::int64_t triId, const std::string& address) const;
    PlayContext playContext (const std::string& name, const std::string& address, const AttemptQuotas& quotas) const;
    // Empty when this process does not know the subject.
    std::string subjectWordOfTri (std::int64_t triId);

    AccountStore& accounts;
    TriStore& tris;
    ScoreStore& scores;
    Play play;
    PasswordHasher& hasher;
    const GameSettings settings;
    const LoginRefusalListener loginRefused;
    std::vector<Subject> subjects;
    std::unordered_map<std::int64_t, std::string> subjectWords;
    TriSubjects triSubjects;
    LoginThrottle throttle;
    PlayLimits limits;
    ReturningPlayers returning;
};

} // namespace prismara
