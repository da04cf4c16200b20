#pragma once

#include "domain/Records.h"

namespace prismara
{

// How hard a Tri is, from 0 (everyone gets it at once) to 100 (nobody gets it), learned
// from its guesses: mostly the share of its guessers who solved it, then their wrong
// answers before solving it and how long their solves took. A Tri nobody has answered
// yet is 50.
class TriDifficulty
{
public:
    static int of (const TriCounts& counts);
};

} // namespace prismara
