#include "game/LoginThrottle.h"

#include "game/LimitKeys.h"

namespace prismara
{

namespace
{

std::string addressKey (const std::string& address)
{
    return LimitKeys::of ("login-address", { address });
}

std::string pairKey (const std::string& name, const std::string& address)
{
    return LimitKeys::of ("login-name", { address, name });
}

} // namespace

LoginThrottle::LoginThrottle (LimitBook& book, Settings settings) : book (book), settings (settings) {}

bool LoginThrottle::reserve (const std::string& name, const std::string& address, bool countName, Clock::time_point now)
{
    std::vector<FailureCount> keys{ { addressKey (address), settings.freeFailuresPerAddress } };
    if (countName)
        keys.push_back ({ pairKey (name, address), settings.freeFailuresPerNameAndAddress });
    using std::chrono::milliseconds;
    const Backoff backoff{ milliseconds (settings.firstDelay).count(), milliseconds (settings.longestDelay).count(),
                           milliseconds (settings.memory).count() };
    return book.countFailure (keys, backoff, LimitKeys::milliseconds (now));
}

void LoginThrottle::succeeded (const std::string& name, const std::string& address, bool countName)
{
    if (countName)
        book.forgetFailures (pairKey (name, address));
    book.takeBackFailure (addressKey (address));
}

} // namespace prismara
