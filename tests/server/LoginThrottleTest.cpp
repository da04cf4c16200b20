// The throttle's arithmetic, with a clock the test sets.
#include "game/LoginThrottle.h"
#include "storage/MemoryLimitBook.h"

#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

using std::chrono::seconds;

// The limits are small so that a test reaches them in a few calls: a name at one address has 3
// free failures and an address 6, and the two differ so that a test can tell which one refused.
LoginThrottle::Settings SmallSettings()
{
    LoginThrottle::Settings settings;
    settings.freeFailuresPerNameAndAddress = 3;
    settings.freeFailuresPerAddress = 6;
    settings.firstDelay = seconds (2);
    settings.longestDelay = seconds (16);
    settings.memory = seconds (100);
    return settings;
}

TEST (LoginThrottleTest, DelaysGrowAfterTheFreeFailuresUpToTheLongest)
{
    MemoryLimitBook book;
    LoginThrottle throttle (book, SmallSettings());
    auto now = LoginThrottle::Clock::now();
    // The free reservations share one moment, so the first wait of 2 s runs from this now.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (throttle.reserve ("amy", "10.0.0.1", true, now));
    // Each failure past the free ones doubles the wait: 2, 4, 8, then 16 s at most.
    for (const int wait : { 2, 4, 8, 16, 16 })
    {
        // A refused try must neither count nor restart the wait. For the wait of 4, the try at 3 s
        // is refused, yet the one at 4 s still passes, and the next wait runs from there.
        EXPECT_FALSE (throttle.reserve ("amy", "10.0.0.1", true, now + seconds (wait - 1))) << wait;
        now += seconds (wait);
        EXPECT_TRUE (throttle.reserve ("amy", "10.0.0.1", true, now)) << wait;
    }
    // Long enough without a failure, everything is forgotten.
    now += seconds (100);
    // One call would prove little, since the longest wait of 16 s is over anyway. The second and
    // third calls at the same moment pass only if the count went back to zero.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (throttle.reserve ("amy", "10.0.0.1", true, now));
}

TEST (LoginThrottleTest, AStrangersFailuresDoNotHoldBackTheNameElsewhere)
{
    MemoryLimitBook book;
    LoginThrottle throttle (book, SmallSettings());
    const auto now = LoginThrottle::Clock::now();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (throttle.reserve ("amy", "10.0.0.1", true, now));
    // The address has 3 of its 6 failures here, so this refusal can only come from amy's own count
    // at this address.
    EXPECT_FALSE (throttle.reserve ("amy", "10.0.0.1", true, now));
    EXPECT_TRUE (throttle.reserve ("amy", "10.0.0.2", true, now));
    EXPECT_TRUE (throttle.reserve ("bob", "10.0.0.1", true, now));
}

TEST (LoginThrottleTest, OneAddressTryingManyNamesIsHeldBackByItsAddress)
{
    MemoryLimitBook book;
    LoginThrottle throttle (book, SmallSettings());
    const auto now = LoginThrottle::Clock::now();
    // With a new name per try no name gets past one failure, so the address's limit of 6 is the
    // one reached.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE (throttle.reserve ("name" + std::to_string (i), "10.0.0.1", true, now));
    EXPECT_FALSE (throttle.reserve ("carl", "10.0.0.1", true, now));
    EXPECT_FALSE (throttle.reserve ("Anonymous", "10.0.0.1", false, now));
    EXPECT_TRUE (throttle.reserve ("carl", "10.0.0.3", true, now + seconds (1)));
}

TEST (LoginThrottleTest, ANameNotCountedIsHeldBackOnlyByItsAddress)
{
    MemoryLimitBook book;
    LoginThrottle throttle (book, SmallSettings());
    const auto now = LoginThrottle::Clock::now();
    // The flag false leaves the name uncounted. Were it counted, its limit of 3 would already
    // refuse the fourth try.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (throttle.reserve ("Anonymous", "10.0.0.1", false, now)) << i;
    EXPECT_FALSE (throttle.reserve ("Anonymous", "10.0.0.1", false, now));
    EXPECT_TRUE (throttle.reserve ("Anonymous", "10.0.0.2", false, now));
}

TEST (LoginThrottleTest, SuccessForgivesTheNameAndTakesBackItsReservation)
{
    MemoryLimitBook book;
    LoginThrottle throttle (book, SmallSettings());
    const auto now = LoginThrottle::Clock::now();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (throttle.reserve ("amy", "10.0.0.1", true, now));
    // Amy's count at this address is cleared, but the address only goes from 3 to 2. Three more
    // tries make 5, bob makes 6 and carl is refused; had the address been cleared too, carl would
    // be only its fifth.
    throttle.succeeded ("amy", "10.0.0.1", true);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (throttle.reserve ("amy", "10.0.0.1", true, now)) << i;
    // The address counted 6 reservations, of which one succeeded: one more is free.
    EXPECT_TRUE (throttle.reserve ("bob", "10.0.0.1", true, now));
    EXPECT_FALSE (throttle.reserve ("carl", "10.0.0.1", true, now));
}

} // namespace
} // namespace prismara::test
