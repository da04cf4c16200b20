#pragma once

#include "http/NetworkTurns.h"

#include <cstddef>
#include <functional>
#include <string>

namespace prismara
{

// The password lane: threads of their own for the requests that wait for a password hash
// (log-ins, new accounts), so that they never hold the workers every other request needs.
// Requests of clients the routes recognise (a player logging in again from a device or an
// address that logged in before) have threads and a queue of their own, which a flood of
// strangers' log-ins cannot fill, however many networks it comes from; all others share
// the strangers' queue, networks taking turns.
class PasswordLane
{
public:
    struct Size
    {
        int threads;
        // A client network's jobs waiting or running, and the jobs waiting in all.
        std::size_t perNetwork;
        std::size_t total;
    };

    PasswordLane (Size strangers, Size recognised);

    // False, without taking the job, when its queue has no room for it.
    bool trySubmit (const std::string& network, bool recognisedClient, std::function<void()> job);

private:
    NetworkTurns strangers;
    NetworkTurns recognised;
};

} // namespace prismara
