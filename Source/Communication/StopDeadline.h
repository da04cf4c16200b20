#pragma once

#include <juce_core/juce_core.h>

namespace prismara
{

/** The moment by which a worker that is being stopped must have ended.

    When the game quits, every queue stops its worker one after another, and each may have a
    request stalled on a server that does not answer. Queues that start stopping within one
    stop time of each other share the first one's deadline, so quitting takes the stop time
    once, however many queues wait. */
class StopDeadline
{
public:
    /** Starts a stop now and returns how many milliseconds its worker may still take:
        timeoutMs, or less (down to none) when it joins an earlier stop. */
    static int begin (int timeoutMs);
};

} // namespace prismara
