#include "game/TriDifficulty.h"

#include <algorithm>
#include <cmath>

namespace prismara
{

namespace
{

// Wrong answers per guesser, and seconds per solve, that count as hardest.
constexpr double hardestWrongAnswers = 5.0;
constexpr double hardestSeconds = 120.0;

} // namespace

int TriDifficulty::of (const TriCounts& counts)
{
    // One imagined solver and one imagined failure keep a Tri with a single guesser from
    // leaping to either end.
    const double solveShare = (counts.solves + 1.0) / (counts.guessers + 2.0);
    const double wrong =
        counts.guessers == 0 ? 0.5 : std::min (1.0, counts.wrongAnswers / (hardestWrongAnswers * counts.guessers));
    const double slow = counts.solves == 0 ? (counts.guessers == 0 ? 0.5 : 1.0)
                                           : std::min (1.0, counts.solveSeconds / (hardestSeconds * counts.solves));
    const double hardness = 0.6 * (1.0 - solveShare) + 0.2 * wrong + 0.2 * slow;
    return static_cast<int> (std::lround (100.0 * std::clamp (hardness, 0.0, 1.0)));
}

} // namespace prismara
