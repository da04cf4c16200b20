/*
 * Writes error lines to a stream and holds back repeats, keyed by the message after it is made one
 * line. A mutex covers both the table and the printing, so lines from several threads do not mix.
 * The destructor takes no lock, so writers must be done by then, and the stream must still be
 * open.
 */
#include "http/ErrorLog.h"

namespace prismara
{

namespace
{
// Messages not seen for an interval are forgotten once this many are kept.
constexpr std::size_t forgetThreshold = 100;

// Library messages may end in, or hold, line breaks; a log entry is one line.
std::string OneLine (std::string text)
{
    while (! text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

} // namespace

ErrorLog::ErrorLog (std::FILE* out, std::chrono::seconds interval) : out (out), interval (interval) {}

ErrorLog::~ErrorLog()
{
    for (const auto& [message, repeats] : seen)
        if (repeats.unwritten > 0)
            print (message, repeats.unwritten);
}

void ErrorLog::write (const std::string& text, Clock::time_point now)
{
    const auto message = OneLine (text);
    std::lock_guard<std::mutex> lock (mutex);
    if (seen.size() > forgetThreshold)
    {
        for (auto it = seen.begin(); it != seen.end();)
        {
            // Entries with an untold count stay, or that count would be lost.
            const bool quiet = it->second.unwritten == 0 && now - it->second.lastWritten >= interval;
            it = quiet ? seen.erase (it) : std::next (it);
        }
    }
    const auto found = seen.find (message);
    if (found != seen.end() && now - found->second.lastWritten < interval)
    {
        // With an interval of 60 seconds, a message written at 0 and repeated at 10 and 20 is only
        // counted; at 70 it is printed with "2 times more".
        ++found->second.unwritten;
        return;
    }
    auto& repeats = seen[message];
    print (message, repeats.unwritten);
    repeats = { now, 0 };
}

void ErrorLog::print (const std::string& message, long long unwritten)
{
    if (unwritten > 0)
        std::fprintf (out, "%s (and %lld times more since it was last written)\n", message.c_str(), unwritten);
    else
        std::fprintf (out, "%s\n", message.c_str());
    std::fflush (out);
}

} // namespace prismara
