#pragma once

#include "domain/Records.h"

#include <chrono>
#include <vector>

namespace prismara
{

class ScoreStore;

// The players with the most points, as the leaderboard page shows them.
struct LeaderboardTables
{
    std::vector<Scorer> weekGuessers;
    std::vector<Scorer> weekMakers;
    std::vector<Scorer> allTimeGuessers;
    std::vector<Scorer> allTimeMakers;
};

// Who earned the most points guessing and making, in the last seven days and ever. Banned
// names and the shared guest account, which is many people, are left out.
class Leaderboard
{
public:
    static constexpr int places = 10;
    static constexpr std::chrono::hours week{ 24 * 7 };

    explicit Leaderboard (ScoreStore& scores);

    LeaderboardTables tables();

private:
    ScoreStore& scores;
};

} // namespace prismara
