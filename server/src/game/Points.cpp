#include "game/Points.h"

#include <algorithm>

namespace prismara
{

namespace
{

constexpr std::int64_t solveBase = 50;
constexpr std::int64_t costOfWrongTry = 5;
constexpr std::int64_t costOfHint = 10;
constexpr std::int64_t secondsPerPoint = 10;
constexpr std::int64_t leastForSolve = 10;

} // namespace

std::int64_t Points::forGuesser (int difficulty, std::int64_t wrongTries, std::int64_t hints, std::int64_t seconds)
{
    // Each count is capped far past where it leaves the least, so no count can overflow the sum.
    const auto costs = std::min (wrongTries, solveBase) * costOfWrongTry + std::min (hints, solveBase) * costOfHint +
                       std::min (seconds / secondsPerPoint, solveBase + 100);
    return std::max (leastForSolve, solveBase + difficulty - costs);
}

std::int64_t Points::forMaker (int difficulty)
{
    return std::max (1, difficulty / 4);
}

} // namespace prismara
