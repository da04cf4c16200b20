#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prismara
{

class LimitBook;
struct AttemptQuotas;
struct Quota;

// How often a player or a network (see AddressPrefix) may act. Every number is per hour.
struct PlayLimitSettings
{
    // New accounts from one address.
    int accountsPerAddress = 5;
    // Tris one player may upload.
    int uploadsPerPlayer = 60;
    // Log-ins of the shared guest account from one network, right password or wrong: its
    // password ships in every client, so it is limited like a public door.
    int guestLogInsPerNetwork = 60;
    // Answers to one Tri from one player, and from one network under all names together.
    // The subject list is public and answers are the only way to learn a Tri's subject, so
    // these bound a dictionary attack (see the server README for the arithmetic).
    int answersPerPlayerAndTri = 20;
    int answersPerNetworkAndTri = 100;
};

// Counts the actions that the limits bound in the storage's limit book and throws a Refusal
// for one past its limit, counting nothing then. Each call names the time, so that tests can
// set it.
class PlayLimits
{
public:
    using Clock = std::chrono::system_clock;

    PlayLimits (LimitBook& book, PlayLimitSettings settings);

    void newAccount (const std::string& address, Clock::time_point now);
    void upload (const std::string& player, Clock::time_point now);
    void guestLogIn (const std::string& address, Clock::time_point now);
    // The quotas an answer to a Tri counts against, or anything else that tells the player
    // about its subject, taken with the answer's own write; and the refusal when the quota at
    // that index was used up. The shared guest account is one player per address.
    AttemptQuotas answerQuotas (const std::string& player, bool isGuest, const std::string& address, std::int64_t triId,
                                Clock::time_point now) const;
    [[noreturn]] static void refuseAnswer (std::size_t refusedQuota);

private:
    // The index of the quota that refused, if any.
    std::optional<std::size_t> take (const std::vector<Quota>& quotas, Clock::time_point now);

    LimitBook& book;
    const PlayLimitSettings settings;
};

} // namespace prismara
