#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace prismara
{

/** The tries and the time spent on the Tri on show, as the player reads them while guessing.
    The time moves on once a second, by a timer that runs only between start and stop, so a
    screen without a Tri on show costs nothing. */
class GuessProgress : public juce::Label, private juce::Timer
{
public:
    GuessProgress();

    /** Shows no tries and starts counting the time, reading the seconds spent from
        secondsSpent each second. */
    void start (std::function<int()> secondsSpent);

    /** Stops counting; the last text stays. */
    void stop();

    void setTries (int tries);

    /** Whether the time moves on, as it does only while a Tri is on show. */
    bool isCounting() const { return isTimerRunning(); }

    /** What the label shows: "Tries: 2" and "Time: 1:05" on two lines. */
    static juce::String Text (int tries, int seconds);

private:
    void timerCallback() override;
    void refresh();

    std::function<int()> seconds;
    int triesSoFar = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuessProgress)
};

} // namespace prismara
