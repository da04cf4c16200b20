#pragma once

#include <cstdint>
#include <string>

namespace prismara
{

// The requests of the scripts that carry numbers, parsed from their forms before the game
// sees them. Each limit is the largest value the game takes; the form's reader refuses a
// larger one, and anything that is not a whole number from 0.

// A Tri to store, made by a player who picked a subject.
struct NewTri
{
    static constexpr std::int64_t maxSubjectId = INT64_MAX / 10;

    std::string maker;
    std::int64_t subjectId;
    std::string data;
    // The client's id for this upload; empty from clients that send none.
    std::string uploadId;
};

// A player's answer to a Tri, with what the client counted while the Tri was shown (see
// Attempt for what the server makes of each).
struct Guess
{
    static constexpr std::int64_t maxTriId = INT64_MAX / 10;
    static constexpr std::int64_t maxTimeSpent = 365LL * 24 * 3600;
    static constexpr std::int64_t maxHints = 1000;
    static constexpr std::int64_t maxTries = 1000000;

    std::string guesser;
    std::string answer;
    std::int64_t triId;
    std::int64_t timeSpent;
    std::int64_t hints;
    std::int64_t tries;
};

// A player asking for help with a Tri: its next hint, or its subject on giving up.
struct HelpRequest
{
    std::string guesser;
    std::int64_t triId;
};

} // namespace prismara
