#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace prismara
{

// The game's records as the storage keeps them and the rules, pages and operator commands
// read them.
struct Subject
{
    std::int64_t id;
    std::string word;
};

struct StoredTri
{
    std::int64_t id;
    std::string maker;
    std::int64_t subjectId;
    std::string data;
};

// An answer as it is kept. The last three numbers are the client's own count; the server
// checks only that they are in range. timeSpent, the seconds the player looked at the Tri,
// is the time of a solve in the statistics and the Tri's difficulty. hints and tries are
// kept with the answer and read by nothing: the wrong answers before a solve are counted
// from the stored answers, which the client cannot misreport.
struct Attempt
{
    std::int64_t triId;
    std::string guesser;
    std::string answer;
    bool correct;
    std::int64_t timeSpent;
    std::int64_t hints;
    std::int64_t tries;
    // A wrong answer that came near the subject.
    bool close = false;
};

// A player's first correct answer to a Tri someone else made, with what it earns them and
// the Tri's maker.
struct Solve
{
    std::int64_t triId;
    std::string guesser;
    std::int64_t timeSpent;
    std::int64_t points;
    std::int64_t makerPoints;
};

// A Tri offered for storing, and what makes the offer a repeat of an upload stored before:
// the same id from the same maker, or from a client that sends no id (an empty uploadId) the
// same maker, subject and data stored at or after repeatsSince.
struct TriUpload
{
    std::string maker;
    std::int64_t subjectId;
    std::string data;
    std::string uploadId;
    std::int64_t repeatsSince;
};

struct Session
{
    std::string username;
    std::string deviceId;
    std::string address;
};

// A Tri that may be handed to a guesser, with how many players solved it.
struct TriCandidate
{
    std::int64_t id;
    std::int64_t solves;
};

// What a Tri's difficulty is learned from: the players other than its maker who answered
// it, how many of them solved it, their wrong answers before solving it and the seconds
// their solves took altogether.
struct TriCounts
{
    std::int64_t guessers = 0;
    std::int64_t solves = 0;
    std::int64_t wrongAnswers = 0;
    std::int64_t solveSeconds = 0;
};

// A player as operators see them.
struct PlayerSummary
{
    std::string name;
    std::int64_t trisMade;
    std::int64_t solves;
};

// A Tri as operators see it.
struct TriSummary
{
    std::int64_t id;
    std::string maker;
    std::string subject;
    TriCounts counts;
};

// A Tri as anyone may see it in the gallery: never its subject.
struct PublicTri
{
    std::int64_t id;
    std::string maker;
    std::string data;
    TriCounts counts;
};

// What became of an attempt offered for recording.
enum class AttemptOutcome
{
    recorded,
    // The guesser has no live session from the address.
    noSession,
    // The Tri is not stored (any more): removed by an operator after it was handed out.
    noSuchTri,
    // One of the attempt's quotas is used up.
    limited,
    // A right answer from a guesser who gave up on the Tri.
    gaveUp
};

// Count of correct attempts, their average time in seconds (empty when none) and the points
// they earned.
struct SolveSummary
{
    std::int64_t solved = 0;
    std::optional<double> averageSeconds;
    std::int64_t points = 0;
};

// A guesser's solves and the Tris they gave up on.
struct GuessSummary
{
    SolveSummary solves;
    std::int64_t gaveUp = 0;
};

// A Tri and what one player did with it so far: who made it, the hints the server gave the
// player, whether they gave up or solved it; with the Tri's counts, for its difficulty; and
// whether the player knows its subject from another Tri they solved or gave up on.
struct TriPlay
{
    std::string maker;
    std::int64_t hints = 0;
    bool gaveUp = false;
    bool solved = false;
    TriCounts counts;
    bool knowsSubject = false;
};

// What became of an answer offered for recording; when it was limited, the index of the
// quota that was used up.
struct AttemptRecording
{
    AttemptOutcome outcome = AttemptOutcome::noSession;
    std::size_t refusedQuota = 0;
    // What a recorded answer earned its guesser: the points of a scoring solve, else none.
    std::int64_t guesserPoints = 0;
};

// What became of a request for help with a Tri (a hint, or its subject on giving up).
enum class HelpOutcome
{
    given,
    // The guesser has no live session from the address.
    noSession,
    noSuchTri,
    // One of the request's quotas is used up.
    limited,
    // The guesser made the Tri.
    ownTri
};

struct HelpRecording
{
    HelpOutcome outcome = HelpOutcome::noSession;
    std::size_t refusedQuota = 0;
    // The hints given to the guesser for the Tri, this one included.
    std::int64_t hints = 0;
};

// A player and their points, on a leaderboard.
struct Scorer
{
    std::string name;
    std::int64_t points;
};

enum class ScoreRole
{
    guesser,
    maker
};

} // namespace prismara
