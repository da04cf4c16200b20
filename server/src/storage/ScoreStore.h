#pragma once

#include "domain/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prismara
{

// The players' statistics and points. They are counts kept beside each account and updated
// in the transaction of the write that changes them (see PlayTransaction): one row to read,
// however many Tris and answers there are. Failures of the storage itself are thrown as
// StorageError.
class ScoreStore
{
public:
    virtual ~ScoreStore() = default;

    // Every player by name, for operators.
    virtual std::vector<PlayerSummary> players() = 0;
    virtual std::int64_t trisMadeBy (const std::string& maker) = 0;
    // The solves of the maker's Tris by others, and the points they earned the maker.
    virtual SolveSummary solvesOfTrisBy (const std::string& maker) = 0;
    virtual GuessSummary solvesBy (const std::string& guesser) = 0;
    // The players with the most points, most first (equal points by name), at most limit,
    // leaving out banned names and the excluded one: all of them, or only those earned from
    // solves at or after since (seconds since the epoch).
    virtual std::vector<Scorer> topScorers (ScoreRole role, std::optional<std::int64_t> since, int limit,
                                            const std::string& excluded) = 0;
};

} // namespace prismara
