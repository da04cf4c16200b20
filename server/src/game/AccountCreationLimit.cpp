/*
 * Counts new accounts per address in fixed windows, under one mutex, at the time the caller passes
 * in.
 */
#include "game/AccountCreationLimit.h"

namespace prismara
{

namespace
{
// Above this many addresses, those whose window has passed are swept out.
constexpr std::size_t sweepThreshold = 10000;
} // namespace

AccountCreationLimit::AccountCreationLimit (int perAddress, std::chrono::seconds window)
    : perAddress (perAddress), window (window)
{
}

bool AccountCreationLimit::reserve (const std::string& address, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock (mutex);
    // Sweeping comes before the lookup, as erasing this address's entry later would leave the
    // reference dangling.
    if (byAddress.size() > sweepThreshold)
    {
        for (auto it = byAddress.begin(); it != byAddress.end();)
            it = now - it->second.windowStart >= window ? byAddress.erase (it) : std::next (it);
    }
    auto& creations = byAddress[address];
    // The window runs from the first creation: with perAddress 3, a fourth is refused until window
    // has passed since the first, and refusals do not extend it.
    if (creations.count == 0 || now - creations.windowStart >= window)
        creations = { 0, now };
    if (creations.count >= perAddress)
        return false;
    ++creations.count;
    return true;
}

} // namespace prismara
