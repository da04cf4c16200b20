#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace prismara
{

/** Runs the JUCE message loop until the condition holds or the time-out passes, and
    returns whether the condition holds. Tests wait for asynchronous results with this
    instead of sleeping. */
inline bool PumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Runs the message loop for a while, for checks that something does not happen. */
inline void PumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace prismara
