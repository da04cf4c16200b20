#pragma once

#include "game/GameService.h"
#include "http/ErrorLog.h"

#include <cstdint>
#include <exception>
#include <string>

namespace prismara
{

// A failure as the player sees it: a status and a short text.
struct FailureReply
{
    int status;
    std::string text;
};

// Every text the server replies with, in the form the client parses. Accepted requests
// begin with the success word; failures are short sentences, and internal details (SQL,
// library messages) go to the operator's log, never into a reply.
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
    // With withCloseness, a line more says whether a wrong answer was close: only clients
    // that ask for it read a third line.
    static std::string guessJudged (const Verdict& verdict, bool withCloseness);
    static std::string hint (const Hint& given);
    static std::string gaveUp (const std::string& subject);

    // For an exception caught while handling a request; what the player is not told goes
    // to the error log.
    static FailureReply forException (std::exception_ptr failure, ErrorLog& errors);

    // For an HTTP-level failure that has no text yet (unknown path, oversized body, ...).
    static std::string textForStatus (int status);
};

} // namespace prismara
