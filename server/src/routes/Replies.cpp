/*
 * Builds the reply texts from the game's results, with no state and no access to the game itself.
 * Replies with numbered fields go through LaidOut, which puts the success word first and the
 * fields in layout order, while the two statistics replies are written out as labelled lines. The
 * status for a refusal and the text for a storage failure are here too, and neither carries the
 * success word.
 */
#include "routes/Replies.h"

#include "common/Protocol.h"

#include <cmath>
#include <map>

namespace prismara
{

namespace
{

// Gives "n/a" when there is no average, and otherwise the two largest units that matter: 45 is "45
// s", 125 is "2 min 5 s" and 3725 is "1 h 2 min", the last 5 seconds being dropped.
std::string AverageTimeText (const SolveSummary& summary)
{
    if (! summary.averageSeconds)
        return "n/a";
    // Rounding comes before the unit is chosen, so 59.6 becomes 60 and reads "1 min 0 s", never
    // "60 s".
    const auto seconds = static_cast<std::int64_t> (std::llround (*summary.averageSeconds));
    if (seconds < 60)
        return std::to_string (seconds) + " s";
    if (seconds < 3600)
        return std::to_string (seconds / 60) + " min " + std::to_string (seconds % 60) + " s";
    return std::to_string (seconds / 3600) + " h " + std::to_string (seconds % 3600 / 60) + " min";
}

// Starts with its own line break, so it can be appended straight after the average time in both
// statistics replies.
std::string PointsLine (const SolveSummary& summary)
{
    return "\nPoints: " + std::to_string (summary.points);
}

// The success word, then each field after the separator in the order of its number in the
// reply's layout.
std::string LaidOut (const char* separator, const std::map<int, std::string>& fields)
{
    std::string reply = Protocol::successWord;
    // The map sorts by field number, so callers may list fields in any order. A number that is
    // missing leaves no empty place: the later fields move up, so a caller must not skip one that
    // the client counts on.
    for (const auto& [number, value] : fields)
        reply += separator + value;
    return reply;
}

} // namespace

std::string Replies::success()
{
    return Protocol::successWord;
}

std::string Replies::version (const VersionInfo& info)
{
    namespace Layout = Protocol::VersionReply;
    return LaidOut (
        Layout::separator,
        { { Layout::version, info.version }, { Layout::message, info.message }, { Layout::link, info.link } });
}

std::string Replies::triStats (const TriStats& stats)
{
    // The heading follows the success word directly, with no separator added between them.
    return success() + "Tri\nCreated: " + std::to_string (stats.created) +
           "\nSolved: " + std::to_string (stats.solves.solved) + "\nAvg Time: " + AverageTimeText (stats.solves) +
           PointsLine (stats.solves);
}

std::string Replies::guessStats (const GuessSummary& guesses)
{
    // Only players of clients that can give up see the line.
    const auto gaveUp = guesses.gaveUp == 0 ? "" : "\nGiven up: " + std::to_string (guesses.gaveUp);
    // With no Tris given up, gaveUp is empty and the average time follows the solved line
    // directly; with 2 it adds the line "Given up: 2" between them.
    return success() + "Guesses\nSolved: " + std::to_string (guesses.solves.solved) + gaveUp +
           "\nAvg Time: " + AverageTimeText (guesses.solves) + PointsLine (guesses.solves);
}

std::string Replies::subject (const Subject& chosen)
{
    namespace Layout = Protocol::SubjectReply;
    return LaidOut (Layout::separator, { { Layout::id, std::to_string (chosen.id) }, { Layout::word, chosen.word } });
}

std::string Replies::uploaded (std::int64_t triId)
{
    namespace Layout = Protocol::UploadReply;
    return LaidOut (Layout::separator, { { Layout::triId, std::to_string (triId) } });
}

std::string Replies::triToGuess (const TriToGuess& tri)
{
    namespace Layout = Protocol::TriReply;
    return LaidOut (
        Layout::separator,
        { { Layout::id, std::to_string (tri.id) }, { Layout::maker, tri.maker }, { Layout::data, tri.data } });
}

std::string Replies::guessJudged (const Verdict& verdict, GuessExtras asked)
{
    namespace Layout = Protocol::GuessReply;
    std::map<int, std::string> fields{ { Layout::verdict, verdict.correct ? Layout::correct : Layout::wrong } };
    // The points come after the closeness, so asking for them brings that field too.
    if (asked.closeness || asked.points)
        fields[Layout::closeness] = verdict.close ? Layout::close : Layout::notClose;
    // Closeness has been filled in by now, so a client asking only for points gets verdict,
    // closeness and points, in layout order. One asking for neither gets the verdict alone.
    if (asked.points)
        fields[Layout::points] = std::to_string (verdict.points);
    return LaidOut (Layout::separator, fields);
}

std::string Replies::hint (const Hint& given)
{
    namespace Layout = Protocol::HintReply;
    return LaidOut (Layout::separator,
                    { { Layout::count, std::to_string (given.count) }, { Layout::text, given.text } });
}

std::string Replies::gaveUp (const std::string& subject)
{
    namespace Layout = Protocol::GiveUpReply;
    return LaidOut (Layout::separator, { { Layout::subject, subject } });
}

int Replies::statusFor (RefusalKind kind)
{
    // Without a default case, a compiler that checks switches over enums can point out a kind that
    // has no status.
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
    // Reached only by a value that matches no case; it is answered as bad input.
    return 400;
}

std::string Replies::storageUnavailable()
{
    return "The game's database is not available right now, please try again later";
}

} // namespace prismara
