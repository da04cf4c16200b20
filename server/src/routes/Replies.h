#pragma once

#include "game/GameService.h"

#include <cstdint>
#include <string>

namespace prismara
{

// Every text the game's scripts reply with, laid out as common/Protocol.h says. Accepted
// requests begin with the success word; failures are short sentences, and internal details
// (SQL, library messages) go to the operator's log, never into a reply.
class Replies
{
public:
    // The bare success word, for scripts that only say a request was done.
    static std::string success();

    static std::string version (const VersionInfo& info);
    static std::string triStats (const TriStats& stats);
    static std::string guessStats (const GuessSummary& guesses);
    static std::string subject (const Subject& chosen);
    static std::string uploaded (std::int64_t triId);
    static std::string triToGuess (const TriToGuess& tri);
    // The fields a client asked for besides the verdict; a client that asks for neither gets
    // the reply the first clients read.
    struct GuessExtras
    {
        bool closeness;
        bool points;
    };
    static std::string guessJudged (const Verdict& verdict, GuessExtras asked);
    static std::string hint (const Hint& given);
    static std::string gaveUp (const std::string& subject);

    // The status a refusal of the game is sent with.
    static int statusFor (RefusalKind kind);
    // What a player is told while the storage fails.
    static std::string storageUnavailable();
};

} // namespace prismara
