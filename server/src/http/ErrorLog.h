#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace prismara
{

// The operator's log of internal errors. An error that repeats (every request failing
// while the database is away) is written once, then counted: the next time it is written,
// at least one interval later, or when the log closes, its line says how often it came
// in between.
class ErrorLog
{
public:
    using Clock = std::chrono::steady_clock;

    ErrorLog (std::FILE* out, std::chrono::seconds interval);
    // Writes the counts still untold.
    ~ErrorLog();
    ErrorLog (const ErrorLog&) = delete;
    ErrorLog& operator= (const ErrorLog&) = delete;

    // Writes the text on one line: line breaks within it become spaces.
    void write (const std::string& text, Clock::time_point now = Clock::now());

private:
    struct Repeats
    {
        Clock::time_point lastWritten;
        long long unwritten = 0;
    };

    void print (const std::string& message, long long unwritten);

    std::FILE* const out;
    const std::chrono::seconds interval;
    std::mutex mutex;
    std::map<std::string, Repeats> seen;
};

} // namespace prismara
