#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace prismara
{

// Allows a few new accounts per client address within a window: each one costs a slow
// password hash, and names are not free to take. Kept in memory per server process.
class AccountCreationLimit
{
public:
    using Clock = std::chrono::steady_clock;

    AccountCreationLimit (int perAddress, std::chrono::seconds window);

    // Counts one creation from the address and returns true, or returns false when the
    // address has used up its window.
    bool reserve (const std::string& address, Clock::time_point now);

private:
    struct Creations
    {
        int count = 0;
        Clock::time_point windowStart;
    };

    const int perAddress;
    const std::chrono::seconds window;
    std::mutex mutex;
    std::unordered_map<std::string, Creations> byAddress;
};

} // namespace prismara
