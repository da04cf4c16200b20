// How many answers to one Tri a player may send, with a clock the test sets.
#include "game/AnswerThrottle.h"

#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Pace
{
    const char* who;
    milliseconds between;
    int answers;
};

// However long they go on, people typing answers one after another stay within the limit.
TEST (AnswerThrottleTest, AHumanPaceIsNeverRefused)
{
    const Pace paces[] = {
        { "a steady typist for half an hour", seconds (2), 900 },
        { "a slow thinker for an hour", seconds (15), 240 },
        { "a quick burst of guesses", milliseconds (700), 25 },
    };
    for (const auto& pace : paces)
    {
        AnswerThrottle throttle (30);
        auto now = AnswerThrottle::Clock::now();
        for (int i = 0; i < pace.answers; ++i, now += pace.between)
            ASSERT_TRUE (throttle.reserve ("amy", "10.0.0.1", 7, now)) << pace.who << ", answer " << i;
    }
}

TEST (AnswerThrottleTest, ABotIsHeldBackUntilTheMinuteHasPassed)
{
    AnswerThrottle throttle (30);
    const auto start = AnswerThrottle::Clock::now();
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE (throttle.reserve ("bot", "10.0.0.1", 7, start + milliseconds (100 * i))) << i;
    EXPECT_FALSE (throttle.reserve ("bot", "10.0.0.1", 7, start + seconds (3)));
    EXPECT_FALSE (throttle.reserve ("bot", "10.0.0.1", 7, start + seconds (59)));
    EXPECT_TRUE (throttle.reserve ("bot", "10.0.0.1", 7, start + seconds (60)));
}

TEST (AnswerThrottleTest, TheLimitIsPerPlayerAddressAndTri)
{
    AnswerThrottle throttle (2);
    const auto now = AnswerThrottle::Clock::now();
    ASSERT_TRUE (throttle.reserve ("bot", "10.0.0.1", 7, now));
    ASSERT_TRUE (throttle.reserve ("bot", "10.0.0.1", 7, now));
    EXPECT_FALSE (throttle.reserve ("bot", "10.0.0.1", 7, now));
    EXPECT_TRUE (throttle.reserve ("bot", "10.0.0.1", 8, now));
    EXPECT_TRUE (throttle.reserve ("amy", "10.0.0.1", 7, now));
    // Someone elsewhere answering in the bot's name does not use up the bot's allowance,
    // nor the other way round.
    EXPECT_TRUE (throttle.reserve ("bot", "10.0.0.2", 7, now));
}

} // namespace
} // namespace prismara::test
