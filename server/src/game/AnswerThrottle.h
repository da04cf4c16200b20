#pragma once

#include "game/RateLimit.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace prismara
{

// Answers are the only way to learn a Tri's subject, so a bot could try a whole
// dictionary on one Tri. This allows a number of answers per player and Tri a minute,
// far above what anyone types. The address is part of the key: answers count only
// from where the player's session lives, so a stranger sending answers in the player's
// name cannot use up the player's allowance.
class AnswerThrottle
{
public:
    using Clock = RateLimit::Clock;

    explicit AnswerThrottle (int answersPerMinute);

    // Counts one answer and returns true, or returns false when the minute's allowance
    // for this player, address and Tri is used up.
    bool reserve (const std::string& player, const std::string& address, std::int64_t triId, Clock::time_point now);

private:
    RateLimit answers;
};

} // namespace prismara
