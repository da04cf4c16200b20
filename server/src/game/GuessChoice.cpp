/*
 * Draws one Tri id at random, after sorting the candidates and dropping repeats so that each Tri
 * is weighed once.
 */
#include "game/GuessChoice.h"

#include <algorithm>
#include <stdexcept>

namespace prismara
{

namespace
{

double Weight (std::int64_t solves)
{
    // The + 1 keeps an unsolved Tri at weight 1 instead of dividing by zero; 3 solves give 0.25,
    // and a negative count reads as 0.
    return 1.0 / (static_cast<double> (std::max<std::int64_t> (solves, 0)) + 1.0);
}

} // namespace

std::int64_t GuessChoice::pick (const std::vector<TriCandidate>& candidates, std::mt19937_64& random)
{
    if (candidates.empty())
        throw std::logic_error ("no Tri to choose from");
    auto distinct = candidates;
    // std::unique drops only neighbours, so equal ids must be brought together first.
    std::sort (distinct.begin(), distinct.end(), [] (const auto& a, const auto& b) { return a.id < b.id; });
    distinct.erase (
        std::unique (distinct.begin(), distinct.end(), [] (const auto& a, const auto& b) { return a.id == b.id; }),
        distinct.end());
    std::vector<double> weights;
    for (const auto& candidate : distinct)
        weights.push_back (Weight (candidate.solves));
    std::discrete_distribution<std::size_t> draw (weights.begin(), weights.end());
    return distinct[draw (random)].id;
}

} // namespace prismara
