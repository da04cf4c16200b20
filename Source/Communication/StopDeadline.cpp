#include "Communication/StopDeadline.h"

#include <algorithm>
#include <mutex>

namespace prismara
{

namespace
{
// A queue whose stop begins this soon after the shared deadline passed was waiting behind the
// queues stopped before it: it belongs to the same stop and gets no further time.
constexpr juce::int64 sameStopMs = 2000;
} // namespace

int StopDeadline::begin (int timeoutMs)
{
    static std::mutex lock;
    static juce::int64 sharedDeadline = 0; // milliseconds on the high-resolution counter

    const std::lock_guard<std::mutex> guard (lock);
    const auto now = (juce::int64)juce::Time::getMillisecondCounterHiRes();

    if (now > sharedDeadline + sameStopMs || sharedDeadline > now + timeoutMs)
        sharedDeadline = now + timeoutMs;

    return (int)std::max<juce::int64> (0, sharedDeadline - now);
}

} // namespace prismara
