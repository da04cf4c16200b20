#pragma once

#include <cstdint>

namespace prismara
{

// What a solve is worth, from the Tri's difficulty (0 to 100) as it stood before the solve.
// The guesser: 50 plus the difficulty, less 5 for each wrong try, 10 for each hint and 1 for
// every 10 seconds, never less than 10. The maker: a quarter of the difficulty, at least 1,
// each time another player solves the Tri; a Tri everyone solves at once stays easy and earns
// little, one nobody solves earns nothing, and one that some solve and others miss earns most.
class Points
{
public:
    static std::int64_t forGuesser (int difficulty, std::int64_t wrongTries, std::int64_t hints, std::int64_t seconds);
    static std::int64_t forMaker (int difficulty);
};

} // namespace prismara
