// The limits on answers, uploads, new accounts and guest log-ins, with a clock the test sets.
#include "game/PlayLimits.h"
#include "game/Refusal.h"
#include "game/SubjectList.h"
#include "storage/EmbeddedFiles.h"
#include "storage/MemoryLimitBook.h"
#include "storage/PlayStore.h"

#include <functional>
#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using Time = PlayLimits::Clock::time_point;

const std::string usedUpByPlayer =
    "You have used up your answers to this Tri for this hour, please try another Tri and come back to this one later";
const std::string usedUpByNetwork = "Players on your network have used up the answers to this Tri for this hour, "
                                    "please try another Tri and come back to this one later";

// The sentence of the refusal, or "" when the action is allowed.
std::string RefusalOf (const std::function<void()>& action)
{
    try
    {
        action();
        return "";
    }
    catch (const Refusal& refusal)
    {
        EXPECT_EQ (refusal.kind(), RefusalKind::tooMany);
        return refusal.what();
    }
}

class PlayLimitsTest : public ::testing::Test
{
protected:
    std::string answer (const std::string& player, const std::string& address, Time now, std::int64_t tri = 7)
    {
        return RefusalOf (
            [&]
            {
                const auto quotas = limits.answerQuotas (player, player == "Anonymous", address, tri, now);
                if (const auto refused = book.take (quotas.quotas, quotas.now))
                    PlayLimits::refuseAnswer (*refused);
            });
    }

    MemoryLimitBook book;
    PlayLimits limits{ book, PlayLimitSettings{} };
    const Time start = PlayLimits::Clock::now();
};

// However they pace them, people get their 20 answers to a Tri, and 20 more an hour later.
TEST_F (PlayLimitsTest, EveryPlayerGetsTwentyAnswersToATriAnHour)
{
    struct Pace
    {
        const char* who;
        milliseconds between;
    };
    const Pace paces[] = { { "a quick burst", milliseconds (300) },
                           { "a steady typist", seconds (2) },
                           { "a slow thinker", minutes (2) } };
    int player = 0;
    for (const auto& pace : paces)
    {
        const auto name = "player" + std::to_string (++player);
        auto now = start;
        for (int i = 0; i < 20; ++i, now += pace.between)
            ASSERT_EQ (answer (name, "10.0.0.1", now), "") << pace.who << ", answer " << i;
        EXPECT_EQ (answer (name, "10.0.0.1", now), usedUpByPlayer) << pace.who;
        EXPECT_EQ (answer (name, "10.0.0.1", now, 8), "") << pace.who << ": another Tri";
        EXPECT_EQ (answer (name, "10.0.0.1", start + hours (1)), "") << pace.who << ": an hour later";
    }
}

// Answers from one /24 or /64 are limited under all names together, the guest's included:
// new accounts buy nothing, while another network is not held back.
TEST_F (PlayLimitsTest, OneNetworkSharesItsAnswersToATriAcrossAllNames)
{
    struct Case
    {
        const char* network;
        std::function<std::string (int)> address;
    };
    const Case cases[] = {
        { "IPv4 /24", [] (int i) { return "10.1.2." + std::to_string (i % 250); } },
        { "IPv4 as IPv6", [] (int i) { return "::ffff:10.1.3." + std::to_string (i % 250); } },
        { "IPv6 /64", [] (int i) { return "2001:db8:0:1:" + std::to_string (i) + "::1"; } },
    };
    for (const auto& c : cases)
    {
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (answer (i % 10 == 0 ? "Anonymous" : "bot" + std::to_string (i), c.address (i), start), "")
                << c.network << ", answer " << i;
        EXPECT_EQ (answer ("fresh", c.address (200), start), usedUpByNetwork) << c.network;
        EXPECT_EQ (answer ("Anonymous", c.address (201), start), usedUpByNetwork) << c.network;
        EXPECT_EQ (answer ("fresh", c.address (200), start, 8), "") << c.network << ": another Tri";
    }
    EXPECT_EQ (answer ("fresh", "10.1.4.1", start), "") << "another network";
}

// The guest account is many people: each address has a guest's allowance of its own.
TEST_F (PlayLimitsTest, TheGuestIsOnePlayerPerAddress)
{
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (answer ("Anonymous", "10.0.0.1", start), "") << i;
    EXPECT_EQ (answer ("Anonymous", "10.0.0.1", start), usedUpByPlayer);
    EXPECT_EQ (answer ("Anonymous", "10.0.0.2", start), "");
}

// The attacker owns a /24 and any number of accounts and sends every subject of the shipped
// list as soon as the limits let it: the last answer comes hours after the first.
TEST_F (PlayLimitsTest, ADictionaryAttackFromOneNetworkTakesAtLeastFourHours)
{
    std::size_t subjects = 0;
    for (const auto& file : EmbeddedFiles())
        if (file.name == "subjects.txt")
            subjects = SubjectList::parse (file.content).size();
    ASSERT_GT (subjects, 500u);
    auto now = start;
    int account = 0;
    for (std::size_t sent = 0; sent < subjects;)
    {
        const auto refusal = answer ("bot" + std::to_string (account), "10.9.9." + std::to_string (account % 256), now);
        if (refusal.empty())
            ++sent;
        else if (refusal == usedUpByPlayer)
            ++account;
        else
            now += seconds (1);
    }
    EXPECT_GE (now - start, hours (4));
}

// The other limits: each allows so many in an hour per key, refuses the next with its own
// sentence, holds back no other key, and allows again once the hour has passed.
TEST_F (PlayLimitsTest, AccountsUploadsAndGuestLogInsAreLimitedPerHour)
{
    PlayLimitSettings settings;
    settings.accountsPerAddress = 2;
    settings.uploadsPerPlayer = 3;
    settings.guestLogInsPerNetwork = 4;
    PlayLimits small (book, settings);
    struct Case
    {
        const char* what;
        int allowed;
        std::function<void (const std::string&, Time)> act;
        std::string sameKey, otherKey;
        std::string sentence;
    };
    const Case cases[] = {
        { "new accounts", 2, [&] (const std::string& key, Time now) { small.newAccount (key, now); }, "10.0.0.1",
          "10.0.0.2", "Too many new accounts from your address, please try again later" },
        { "uploads", 3, [&] (const std::string& key, Time now) { small.upload (key, now); }, "amy", "bob",
          "You have made many Tris this hour, please wait a while before the next" },
        { "guest log-ins", 4, [&] (const std::string& key, Time now) { small.guestLogIn (key, now); }, "10.0.0.1",
          "10.0.1.1", "Too many guest log-ins from your network this hour, please log in with an account of your own" },
    };
    for (const auto& c : cases)
    {
        for (int i = 0; i < c.allowed; ++i)
            ASSERT_EQ (RefusalOf ([&] { c.act (c.sameKey, start); }), "") << c.what << " " << i;
        EXPECT_EQ (RefusalOf ([&] { c.act (c.sameKey, start + minutes (59)); }), c.sentence) << c.what;
        EXPECT_EQ (RefusalOf ([&] { c.act (c.otherKey, start); }), "") << c.what;
        EXPECT_EQ (RefusalOf ([&] { c.act (c.sameKey, start + hours (1)); }), "") << c.what;
    }
    // Guest log-ins count per network: another address of the same /24 is held back too.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ (RefusalOf ([&] { small.guestLogIn ("10.0.5." + std::to_string (i), start); }), "") << i;
    EXPECT_EQ (RefusalOf ([&] { small.guestLogIn ("10.0.5.99", start); }), cases[2].sentence);
}

} // namespace
} // namespace prismara::test
