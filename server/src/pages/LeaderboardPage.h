#pragma once

#include "game/Leaderboard.h"

#include <string>

namespace prismara
{

// The leaderboard as one HTML page: this week's and all-time top guessers and makers, each a
// numbered list of names and points, side by side where the screen has room.
class LeaderboardPage
{
public:
    static std::string html (const LeaderboardTables& tables);
};

} // namespace prismara
