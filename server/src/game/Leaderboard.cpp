/*
 * Asks the score store for four top lists: guessers and makers, each for a sliding week and for
 * all time.
 */
#include "game/Leaderboard.h"

#include "game/GameService.h"
#include "domain/Clock.h"
#include "storage/ScoreStore.h"

namespace prismara
{

Leaderboard::Leaderboard (ScoreStore& scores) : scores (scores) {}

LeaderboardTables Leaderboard::tables()
{
    const auto weekStart = SecondsSinceEpoch() - std::chrono::seconds (week).count();
    const auto top = [this] (ScoreRole role, std::optional<std::int64_t> since)
    { return scores.topScorers (role, since, places, GameService::guestName); };
    // Filled by position, and all four fields share one type, so a changed order would still
    // compile and show the wrong table.
    return { top (ScoreRole::guesser, weekStart), top (ScoreRole::maker, weekStart),
             top (ScoreRole::guesser, std::nullopt), top (ScoreRole::maker, std::nullopt) };
}

} // namespace prismara
