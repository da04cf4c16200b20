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
    static std::string guessStats (const SolveSummary& solves);
    static std::string subject (const Subject& chosen);
    static std::string uploaded (std::int64_t triId);
    static std::string triToGuess (const TriToGuess& tri);
    static std::string guessJudged (bool correct);

    // For an exception caught while handling a request; what the player is not told goes
    // to the error log.
    static FailureReply forException (std::exception_ptr failure, ErrorLog& errors);

    // For a log-in or new account that finds the lane of password hashes full.
    static std::string busyWithPasswords();
    // For a known path asked with another method; allowed lists the methods it takes.
    static std::string methodNotAllowed (const std::string& allowed);

    // For an HTTP-level failure that has no text yet (unknown path, oversized body, ...).
    static std::string textForStatus (int status);
};

} // namespace prismara
