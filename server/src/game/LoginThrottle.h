#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace prismara
{

// Counts failed log-ins per player name and per client address within a time window,
// so passwords cannot be guessed at speed. Kept in memory: each server process counts
// on its own, and a restart forgives.
class LoginThrottle
{
public:
    using Clock = std::chrono::steady_clock;

    LoginThrottle (int maxFailuresPerName, int maxFailuresPerAddress, std::chrono::seconds window);

    bool allows (const std::string& name, const std::string& address, Clock::time_point now);
    void recordFailure (const std::string& name, const std::string& address, Clock::time_point now);
    void recordSuccess (const std::string& name);

private:
    struct Failures
    {
        int count = 0;
        Clock::time_point windowStart;
    };
    using Table = std::unordered_map<std::string, Failures>;

    bool overLimit (const Table& table, const std::string& key, int limit, Clock::time_point now) const;
    void count (Table& table, const std::string& key, Clock::time_point now);

    const int maxPerName;
    const int maxPerAddress;
    const std::chrono::seconds window;
    std::mutex mutex;
    Table byName;
    Table byAddress;
};

} // namespace prismara
