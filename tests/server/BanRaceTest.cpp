// A ban and a log-in that run at the same moment never leave a banned player with a session.
#include "BackendNames.h"
#include "BackendTest.h"
#include "TestServer.h"

#include "game/GameService.h"
#include "game/PasswordHasher.h"
#include "game/Refusal.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace prismara::test
{
namespace
{

class BanRaceTest : public BackendTest
{
};

TEST_P (BanRaceTest, NoTrialLeavesABannedPlayerWithASession)
{
    constexpr int trials = 1000;
    const auto storage = freshStorage();
    PasswordHasher hasher (PasswordHasher::Strength::minimal, 2);
    GameService game (*storage, hasher, TestServer::defaultSettings());
    game.start();
    game.createUser ("amy", "secret99", "10.0.0.9");
    int sessionsKept = 0;
    int logInsRefused = 0;
    for (int trial = 0; trial < trials; ++trial)
    {
        ASSERT_TRUE (storage->accounts().setBanned ("amy", false));
        std::atomic<int> ready{ 0 };
        const auto startTogether = [&]
        {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
        };
        std::thread logIn (
            [&]
            {
                startTogether();
                try
                {
                    game.logIn ("amy", "secret99", "device", "10.0.0.1");
                }
                catch (const Refusal&)
                {
                    ++logInsRefused;
                }
            });
        startTogether();
        // Spread over the time a log-in takes, so that bans fall before, during and after it.
        std::this_thread::sleep_for (std::chrono::microseconds ((trial * 37) % 3000));
        storage->accounts().setBanned ("amy", true);
        logIn.join();
        sessionsKept += storage->accounts().hasSession ("amy", "10.0.0.1", 0);
    }
    EXPECT_EQ (sessionsKept, 0) << "of " << trials << " trials; log-ins refused: " << logInsRefused;
}

PRISMARA_ON_BOTH_BACKENDS (BanRaceTest);

} // namespace
} // namespace prismara::test
