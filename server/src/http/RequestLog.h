#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace prismara
{

// The log of requests, one line each, written by a thread of its own: whoever adds a line
// never waits for the output, so an output that stalls (a full pipe nobody reads) holds up
// no request. Lines that find the queue full are dropped and counted, and the next line
// written says how many went missing.
class RequestLog
{
public:
    // Writes to the file descriptor; keeps at most maxQueued lines waiting.
    RequestLog (int descriptor, std::size_t maxQueued);
    // Writes what is queued, waiting for a stalled output at most a moment.
    ~RequestLog();
    RequestLog (const RequestLog&) = delete;
    RequestLog& operator= (const RequestLog&) = delete;

    // A line without its line break.
    void add (std::string line);

private:
    void writeLines();
    // Writes all of it unless the log is closing and the output stays stalled.
    void writeAll (const std::string& text);

    const int descriptor;
    const std::size_t maxQueued;
    std::mutex mutex;
    std::condition_variable added;
    std::deque<std::string> lines;
    long long dropped = 0;
    bool closing = false;
    std::thread writer;
};

} // namespace prismara
