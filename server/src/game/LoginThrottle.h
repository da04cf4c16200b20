#pragma once

#include <chrono>
#include <string>

namespace prismara
{

class LimitBook;

// Slows down password guessing with growing delays. Failures are counted per name and
// address together, so a stranger's failures never hold back the owner at another address,
// and per address, so one address cannot try many names at speed. Past a few free
// failures each further attempt must wait twice as long as the one before, up to a limit.
// An attempt is counted when it is reserved, before its password is checked, so attempts
// sent in parallel are counted like attempts sent one after another. The counts live in the
// storage's limit book: shared by every process on PostgreSQL.
class LoginThrottle
{
public:
    using Clock = std::chrono::system_clock;

    struct Settings
    {
        int freeFailuresPerNameAndAddress = 5;
        int freeFailuresPerAddress = 30;
        std::chrono::seconds firstDelay{ 2 };
        std::chrono::seconds longestDelay = std::chrono::minutes (5);
        // Failures are forgotten after this long without one.
        std::chrono::seconds memory = std::chrono::minutes (15);
    };

    explicit LoginThrottle (LimitBook& book) : LoginThrottle (book, Settings{}) {}
    LoginThrottle (LimitBook& book, Settings settings);

    // Counts an attempt as failed until succeeded() says otherwise, and returns true; or,
    // while the attempt must wait, counts nothing and returns false. A name that is not
    // counted (the shared guest account, whose password every client knows) is held back
    // by its address alone.
    bool reserve (const std::string& name, const std::string& address, bool countName, Clock::time_point now);
    // The reserved attempt had the right password.
    void succeeded (const std::string& name, const std::string& address, bool countName);

private:
    LimitBook& book;
    const Settings settings;
};

} // namespace prismara
