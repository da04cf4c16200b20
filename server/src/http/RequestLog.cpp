#include "http/RequestLog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace prismara
{

namespace
{

// How often a write to a stalled output looks whether the log is closing.
constexpr int pollMilliseconds = 100;
constexpr std::size_t pipeAtom = PIPE_BUF;
// How long a closing log goes on trying a stalled output.
constexpr auto closingPatience = std::chrono::seconds (1);

} // namespace

RequestLog::RequestLog (int descriptor, std::size_t maxQueued)
    : descriptor (descriptor), maxQueued (maxQueued), writer ([this] { writeLines(); })
{
}

RequestLog::~RequestLog()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        closing = true;
    }
    added.notify_one();
    writer.join();
}

void RequestLog::add (std::string line)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (lines.size() >= maxQueued)
        {
            ++dropped;
            return;
        }
        lines.push_back (std::move (line));
    }
    added.notify_one();
}

void RequestLog::writeLines()
{
    for (;;)
    {
        std::string text;
        {
            std::unique_lock<std::mutex> lock (mutex);
            added.wait (lock, [this] { return closing || ! lines.empty(); });
            if (lines.empty())
                return;
            if (dropped > 0)
                text = std::to_string (std::exchange (dropped, 0)) +
                       " request log lines were dropped: the output did not take them in time\n";
            for (auto& line : lines)
                text += line + "\n";
            lines.clear();
        }
        writeAll (text);
    }
}

void RequestLog::writeAll (const std::string& text)
{
    std::size_t written = 0;
    auto giveUpAt = std::chrono::steady_clock::time_point::max();
    while (written < text.size())
    {
        pollfd ready{ descriptor, POLLOUT, 0 };
        if (::poll (&ready, 1, pollMilliseconds) == 0)
        {
            std::lock_guard<std::mutex> lock (mutex);
            if (closing && giveUpAt == std::chrono::steady_clock::time_point::max())
                giveUpAt = std::chrono::steady_clock::now() + closingPatience;
            if (std::chrono::steady_clock::now() >= giveUpAt)
                return;
            continue;
        }
        // A pipe that polls writable takes this much without blocking, in one piece, so whole
        // lines do not mix with another writer's.
        auto size = std::min (text.size() - written, pipeAtom);
        const auto lastBreak = text.rfind ('\n', written + size - 1);
        if (written + size < text.size() && lastBreak != std::string::npos && lastBreak >= written)
            size = lastBreak + 1 - written;
        const auto count = ::write (descriptor, text.data() + written, size);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // An output that is gone (a closed pipe) takes nothing any more; the server goes on.
        if (count <= 0)
            return;
        written += static_cast<std::size_t> (count);
    }
}

} // namespace prismara
