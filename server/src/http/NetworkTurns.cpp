/*
 * Runs jobs on its own threads, taking client networks in rotation. trySubmit files a job under
 * its network; work takes one job from the network at the front of turns and puts that network at
 * the back if more wait. One mutex guards the queues and counts, and a network stands in turns
 * once while it has jobs waiting.
 */
#include "http/NetworkTurns.h"

#include <utility>

namespace prismara
{

NetworkTurns::NetworkTurns (int threadCount, std::size_t perNetwork, std::size_t total)
    : perNetwork (perNetwork), total (total)
{
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back ([this] { work(); });
}

NetworkTurns::~NetworkTurns()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        closing = true;
    }
    wake.notify_all();
    for (auto& thread : threads)
        thread.join();
}

bool NetworkTurns::trySubmit (const std::string& network, std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        auto& queued = networks[network];
        if (waitingJobs >= total || queued.waiting.size() + queued.running >= perNetwork)
        {
            // The lookup above may have just created this entry; erasing it keeps refused networks
            // from piling up.
            if (queued.waiting.empty() && queued.running == 0)
                networks.erase (network);
            return false;
        }
        if (queued.waiting.empty())
            turns.push_back (network);
        queued.waiting.push_back (std::move (job));
        ++waitingJobs;
    }
    wake.notify_one();
    return true;
}

void NetworkTurns::work()
{
    for (;;)
    {
        std::function<void()> job;
        std::string network;
        {
            std::unique_lock<std::mutex> lock (mutex);
            wake.wait (lock, [this] { return closing || ! turns.empty(); });
            // Closing alone does not end a thread: jobs still queued are run first.
            if (turns.empty())
                return;
            network = std::move (turns.front());
            turns.pop_front();
            auto& queued = networks[network];
            job = std::move (queued.waiting.front());
            queued.waiting.pop_front();
            ++queued.running;
            --waitingJobs;
            // With a1 and a2 queued before b1, the order taken is a1, b1, a2.
            if (! queued.waiting.empty())
                turns.push_back (network);
        }
        job();
        finished (network);
    }
}

void NetworkTurns::finished (const std::string& network)
{
    std::lock_guard<std::mutex> lock (mutex);
    const auto entry = networks.find (network);
    if (--entry->second.running == 0 && entry->second.waiting.empty())
        networks.erase (entry);
}

} // namespace prismara
