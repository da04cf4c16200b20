#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace prismara
{

// Threads of their own for slow jobs (log-ins waiting for their password hashes), with a
// queue bounded in all and per client network and taken in turns: a network's next job
// waits until every other network with jobs waiting has had one run. A flood from a few
// networks then delays another network's job by a few jobs at most, and a job that finds
// no room is refused at once rather than kept waiting.
class NetworkTurns
{
public:
    // perNetwork counts a network's jobs waiting or running.
    NetworkTurns (int threads, std::size_t perNetwork, std::size_t total);
    // Runs the jobs already taken, then ends the threads.
    ~NetworkTurns();
    NetworkTurns (const NetworkTurns&) = delete;
    NetworkTurns& operator= (const NetworkTurns&) = delete;

    // False, without taking the job, when there is no room for it.
    bool trySubmit (const std::string& network, std::function<void()> job);

private:
    struct Network
    {
        std::deque<std::function<void()>> waiting;
        std::size_t running = 0;
    };

    void work();
    void finished (const std::string& network);

    const std::size_t perNetwork;
    const std::size_t total;
    std::mutex mutex;
    std::condition_variable wake;
    std::unordered_map<std::string, Network> networks;
    // Networks with jobs waiting, in the order of their turns.
    std::deque<std::string> turns;
    std::size_t waitingJobs = 0;
    bool closing = false;
    std::vector<std::thread> threads;
};

} // namespace prismara
