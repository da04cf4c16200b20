// The password lane's queues take client networks in turns and refuse what has no room.
#include "http/NetworkTurns.h"

#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace prismara::test
{

TEST (NetworkTurns, NetworksTakeTurnsAndJobsWithoutRoomAreRefused)
{
    // What the jobs capture by reference is declared outside the inner block, so it outlives the
    // lane that runs them.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> blockerRuns;
    std::mutex mutex;
    std::vector<std::string> order;
    {
        NetworkTurns lane (1, 3, 5);
        ASSERT_TRUE (lane.trySubmit ("blocker",
                                     [&]
                                     {
                                         blockerRuns.set_value();
                                         released.wait();
                                     }));
        // Once the blocker runs it no longer takes a place in the queue, so the full 5 places are
        // free for the submissions below.
        blockerRuns.get_future().wait();
        const auto job = [&] (std::string name)
        {
            // The name is captured by value, because the job runs after the call that made it has
            // returned.
            return [&, name]
            {
                std::lock_guard<std::mutex> lock (mutex);
                order.push_back (name);
            };
        };
        // Three jobs fill a's share and the fourth is refused with room left in the queue; b and c
        // bring it to 5, so d is refused although it has nothing waiting.
        const std::pair<const char*, bool> submissions[] = {
            { "a", true },  { "a", true }, { "a", true }, { "a", false }, // the network's share is 3
            { "b", true },  { "c", true },                                // the queue holds 5
            { "d", false },
        };
        for (const auto& [network, taken] : submissions)
            EXPECT_EQ (lane.trySubmit (network, job (network)), taken) << network;
        // Until now nothing could leave the queue, which makes the refusals above certain.
        release.set_value();
    }
    // The lane is gone by now, so order is read without the lock. The first round takes a, b and
    // c, and the rest of a's jobs follow.
    EXPECT_EQ (order, (std::vector<std::string>{ "a", "b", "c", "a", "a" }));
}

} // namespace prismara::test
