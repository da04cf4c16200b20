#pragma once

#include "domain/Records.h"

#include <cstdint>
#include <random>
#include <vector>

namespace prismara
{

// Which of the candidate Tris a guesser gets: a weighted draw in which a Tri solved by n
// players weighs 1 / (n + 1), so Tris few have solved come up most, yet every candidate
// can come up and guessers spread over them.
class GuessChoice
{
public:
    // The id of the chosen candidate; candidates must not be empty and may repeat a Tri,
    // which counts once.
    static std::int64_t pick (const std::vector<TriCandidate>& candidates, std::mt19937_64& random);
};

} // namespace prismara
