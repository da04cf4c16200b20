#pragma once

#include "domain/Records.h"

#include <cstdint>
#include <string>

namespace prismara
{

class PlayStore;
struct AttemptQuotas;

// Where a request of play comes from and what it counts against: the player, their address,
// the oldest session start that is still live, and the answer quotas (anything that tells a
// player about a Tri's subject counts as an answer).
struct PlayContext
{
    const std::string& address;
    std::int64_t notBefore;
    const AttemptQuotas& quotas;
};

// What answers, hints and give-ups record, decided once for every storage on the steps it
// offers, all in one transaction: a request without a live session, or for a Tri that is not
// stored, is turned down before it counts against a quota; a solve is a guesser's first
// correct answer to a Tri someone else made, earning points (see Points), and a Tri given up
// can no longer be solved; makers get no help with their own Tris.
class Play
{
public:
    explicit Play (PlayStore& store) : store (store) {}

    AttemptRecording answer (const Attempt& attempt, const PlayContext& context);
    HelpRecording hint (std::int64_t triId, const std::string& guesser, const PlayContext& context,
                        std::int64_t mostHints);
    // Once given up, a Tri solved or given up already, or one's own, changes nothing.
    HelpRecording giveUp (std::int64_t triId, const std::string& guesser, const PlayContext& context);

private:
    template <typename Help>
    HelpRecording help (std::int64_t triId, const std::string& guesser, const PlayContext& context, Help&& given);

    PlayStore& store;
};

} // namespace prismara
