#include "game/AnswerThrottle.h"

namespace prismara
{

AnswerThrottle::AnswerThrottle (int answersPerMinute) : answers (answersPerMinute, std::chrono::minutes (1)) {}

bool AnswerThrottle::reserve (const std::string& player, const std::string& address, std::int64_t triId,
                              Clock::time_point now)
{
    // Neither the id nor the address holds a line break and the name comes last, so no
    // two players, addresses and Tris share a key.
    return answers.reserve (std::to_string (triId) + '\n' + address + '\n' + player, now);
}

} // namespace prismara
