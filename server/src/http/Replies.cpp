/*
 * Turns the game's results and failures into reply text. Replies to accepted requests are built on
 * success(), so the word the client looks for stands first, with the fields after it. Failures go
 * through forException, which maps a caught exception to a status and a sentence, or through the
 * methods that give a short sentence for a refusal. Nothing is kept between calls; the only thing
 * written to is the ErrorLog passed in.
 */
#include "http/Replies.h"

#include "game/Refusal.h"
#include "storage/StorageError.h"

#include <cmath>

namespace prismara
{

namespace
{

// The client recognises an accepted request by this word at the start of the reply.
constexpr const char* successWord = "succes";

std::string averageTimeText (const SolveSummary& summary)
{
    if (! summary.averageSeconds)
        return "n/a";
    // Rounding comes before the unit is chosen, so 59.6 becomes 60 and reads "1 min 0 s", not "60
    // s". From an hour on, leftover seconds are cut off: 3725 gives 3725 / 3600 = 1 and 125 / 60 =
    // 2, so "1 h 2 min".
    const auto seconds = static_cast<std::int64_t> (std::llround (*summary.averageSeconds));
    if (seconds < 60)
        return std::to_string (seconds) + " s";
    if (seconds < 3600)
        return std::to_string (seconds / 60) + " min " + std::to_string (seconds % 60) + " s";
    return std::to_string (seconds / 3600) + " h " + std::to_string (seconds % 3600 / 60) + " min";
}

int statusFor (RefusalKind kind)
{
    switch (kind)
    {
    case RefusalKind::badInput:
        return 400;
    case RefusalKind::wrongCredentials:
        return 401;
    case RefusalKind::noSession:
        return 403;
    case RefusalKind::notFound:
        return 404;
    case RefusalKind::conflict:
        return 409;
    case RefusalKind::tooMany:
        return 429;
    case RefusalKind::unavailable:
        return 503;
    }
    // Reached only by a value that has no case above; a new kind needs its own case or it is
    // answered as bad input.
    return 400;
}

// Library messages may end in, or hold, line breaks; a log entry is one line.
std::string oneLine (std::string text)
{
    // Trailing breaks and spaces go first, so that they do not become spaces at the end of the
    // entry: "a\nb \n" gives "a b".
    while (! text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

} // namespace

std::string Replies::success()
{
    return successWord;
}

std::string Replies::version (const VersionInfo& info)
{
    return success() + "\n" + info.version + "\n" + info.message + "\n" + info.link;
}

std::string Replies::triStats (const TriStats& stats)
{
    return success() + "Tri\nCreated: " + std::to_string (stats.created) +
           "\nSolved: " + std::to_string (stats.solves.solved) + "\nAvg Time: " + averageTimeText (stats.solves);
}

std::string Replies::guessStats (const SolveSummary& solves)
{
    return success() + "Guesses\nSolved: " + std::to_string (solves.solved) + "\nAvg Time: " + averageTimeText (solves);
}

std::string Replies::subject (const Subject& chosen)
{
    return success() + "," + std::to_string (chosen.id) + "," + chosen.word;
}

std::string Replies::uploaded (std::int64_t triId)
{
    return success() + "\n" + std::to_string (triId);
}

std::string Replies::triToGuess (const TriToGuess& tri)
{
    // The data comes last, so line breaks inside it cannot shift the id or the maker.
    return success() + "\n" + std::to_string (tri.id) + "\n" + tri.maker + "\n" + tri.data;
}

std::string Replies::guessJudged (bool correct)
{
    return success() + (correct ? "\n1" : "\n0");
}

FailureReply Replies::forException (std::exception_ptr failure, ErrorLog& errors)
{
    try
    {
        // Rethrowing lets the handlers below sort the failure by type, so failure must not be
        // null. The handlers are tried in order, which is why the particular types stand before
        // std::exception. A Refusal's text goes to the player unchanged and is not logged.
        std::rethrow_exception (failure);
    }
    catch (const Refusal& refusal)
    {
        return { statusFor (refusal.kind()), refusal.what() };
    }
    catch (const StorageError& error)
    {
        errors.write (std::string ("storage error: ") + oneLine (error.what()));
        return { 503, "The game's database is not available right now, please try again later" };
    }
    catch (const std::exception& error)
    {
        errors.write (std::string ("internal error: ") + oneLine (error.what()));
    }
    catch (...)
    {
        errors.write ("internal error of unknown kind");
    }
    // Both kinds of internal error end here after logging, so the player gets the same sentence
    // whatever went wrong.
    return { 500, "The server ran into a problem, please try again later" };
}

std::string Replies::busyWithPasswords()
{
    return "The server is busy checking passwords, please try again in a moment";
}

std::string Replies::methodNotAllowed (const std::string& allowed)
{
    return "This address only takes " + allowed + " requests";
}

std::string Replies::textForStatus (int status)
{
    switch (status)
    {
    case 400:
        return "The request could not be read";
    case 404:
        return "There is no such script on this server";
    case 408:
        return "The request took too long to arrive";
    case 413:
        return "The request is too large";
    case 414:
        return "The request address is too long";
    case 415:
        return "Scripts on this server take URL-encoded form fields, not multipart bodies";
    case 503:
        return "The server is busy, please try again later";
    default:
        // A status without a case still gets a sentence: 502 is reported as a server problem, 405
        // as a refusal.
        return status >= 500 ? "The server ran into a problem, please try again later" : "The request was refused";
    }
}

} // namespace prismara
