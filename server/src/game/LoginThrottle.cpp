/*
 * Turns a log-in attempt into failure counts in the limit book, one for the address and, with
 * countName, one for the name at that address. reserve() books the failure up front and
 * succeeded() undoes it, so both need the same name, address and countName.
 */
#include "game/LoginThrottle.h"

#include "domain/AddressPrefix.h"
#include "game/LimitKeys.h"
#include "storage/LimitBook.h"

namespace prismara
{

namespace
{

// An IPv6 client holds its whole /64, so it counts as one address.
std::string AddressKey (const std::string& address)
{
    return LimitKeys::Of ("login-address", { AddressPrefix::Client (address) });
}

std::string PairKey (const std::string& name, const std::string& address)
{
    return LimitKeys::Of ("login-name", { AddressPrefix::Client (address), name });
}

} // namespace

LoginThrottle::LoginThrottle (LimitBook& book, Settings settings) : book (book), settings (settings) {}

bool LoginThrottle::reserve (const std::string& name, const std::string& address, bool countName, Clock::time_point now)
{
    std::vector<FailureCount> keys{ { AddressKey (address), settings.freeFailuresPerAddress } };
    if (countName)
        keys.push_back ({ PairKey (name, address), settings.freeFailuresPerNameAndAddress });
    using std::chrono::milliseconds;
    // In milliseconds, like the time passed below: by default the first delay is 2000 and the
    // longest 300000.
    const Backoff backoff{ milliseconds (settings.firstDelay).count(), milliseconds (settings.longestDelay).count(),
                           milliseconds (settings.memory).count() };
    return book.countFailure (keys, backoff, LimitKeys::Milliseconds (now));
}

void LoginThrottle::succeeded (const std::string& name, const std::string& address, bool countName)
{
    if (countName)
        book.forgetFailures (PairKey (name, address));
    // Only this attempt's failure is taken back. Forgetting them all would let one working account
    // clear the address's count between guesses at other names.
    book.takeBackFailure (AddressKey (address));
}

} // namespace prismara
