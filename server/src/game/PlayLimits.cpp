/*
 * Counts what players do against hourly quotas in the limit book. New accounts, uploads and guest
 * log-ins are taken at once and throw a Refusal when refused. For answers, answerQuotas() only
 * builds the quotas, to be taken while the answer is recorded, and refuseAnswer() turns the index
 * of the refused one into its message.
 */
#include "game/PlayLimits.h"

#include "domain/AddressPrefix.h"
#include "game/LimitKeys.h"
#include "game/Refusal.h"
#include "storage/LimitBook.h"
#include "storage/PlayStore.h"

namespace prismara
{

namespace
{

// In milliseconds, like the times handed to the book.
constexpr std::int64_t hour = 3600 * 1000;

} // namespace

PlayLimits::PlayLimits (LimitBook& book, PlayLimitSettings settings) : book (book), settings (settings) {}

void PlayLimits::newAccount (const std::string& address, Clock::time_point now)
{
    if (take (
            { { LimitKeys::Of ("accounts", { AddressPrefix::Client (address) }), settings.accountsPerAddress, hour } },
            now))
        throw Refusal (RefusalKind::tooMany, "Too many new accounts from your address, please try again later");
}

void PlayLimits::upload (const std::string& player, Clock::time_point now)
{
    if (take ({ { LimitKeys::Of ("uploads", { player }), settings.uploadsPerPlayer, hour } }, now))
        throw Refusal (RefusalKind::tooMany, "You have made many Tris this hour, please wait a while before the next");
}

void PlayLimits::guestLogIn (const std::string& address, Clock::time_point now)
{
    // Counted by network, where new accounts count by client, so everyone on one network shares
    // this allowance.
    const auto network = AddressPrefix::Of (address);
    if (take ({ { LimitKeys::Of ("guest-logins", { network }), settings.guestLogInsPerNetwork, hour } }, now))
        throw Refusal (RefusalKind::tooMany,
                       "Too many guest log-ins from your network this hour, please log in with an account of your own");
}

AttemptQuotas PlayLimits::answerQuotas (const std::string& player, bool isGuest, const std::string& address,
                                        std::int64_t triId, Clock::time_point now) const
{
    const auto tri = std::to_string (triId);
    // Guests share one name, so their key adds the address; without it, all guests together would
    // use up one allowance per Tri. The name stays last, as LimitKeys::Of requires.
    const auto playerKey = isGuest ? LimitKeys::Of ("answers-guest", { tri, address, player })
                                   : LimitKeys::Of ("answers-player", { tri, player });
    // The order matters: refuseAnswer() reads index 0 as the player's quota and anything else as
    // the network's.
    return { { { playerKey, settings.answersPerPlayerAndTri, hour },
               { LimitKeys::Of ("answers-network", { tri, AddressPrefix::Of (address) }),
                 settings.answersPerNetworkAndTri, hour } },
             LimitKeys::Milliseconds (now) };
}

void PlayLimits::refuseAnswer (std::size_t refusedQuota)
{
    if (refusedQuota == 0)
        throw Refusal (RefusalKind::tooMany, "You have used up your answers to this Tri for this hour, please "
                                             "try another Tri and come back to this one later");
    throw Refusal (RefusalKind::tooMany, "Players on your network have used up the answers to this Tri for this hour, "
                                         "please try another Tri and come back to this one later");
}

// Empty when the quotas were taken, otherwise the index of the refused one. That index may be 0,
// so callers must test the optional itself and not its value.
std::optional<std::size_t> PlayLimits::take (const std::vector<Quota>& quotas, Clock::time_point now)
{
    return book.take (quotas, LimitKeys::Milliseconds (now));
}

} // namespace prismara
