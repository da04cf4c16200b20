/*
 * Keeps a label's text in step with a count of tries and a clock function it is handed: start,
 * setTries and the one-second timer all end in refresh, which asks that function anew, so no
 * elapsed time is stored here.
 */
#include "Guessing/GuessProgress.h"

#include <algorithm>

namespace prismara
{

GuessProgress::GuessProgress()
{
    setColour (juce::Label::textColourId, juce::Colours::black);
}

void GuessProgress::start (std::function<int()> secondsSpent)
{
    seconds = std::move (secondsSpent);
    triesSoFar = 0;
    refresh();
    startTimer (1000);
}

void GuessProgress::stop()
{
    stopTimer();
}

void GuessProgress::setTries (int tries)
{
    triesSoFar = tries;
    refresh();
}

juce::String GuessProgress::Text (int tries, int seconds)
{
    // A clock set back shows no time rather than a negative one.
    const auto shown = std::max (0, seconds);
    // Minutes are padded only when hours precede them: 65 gives 1:05, 3725 gives 1:02:05.
    const auto minutesAndSeconds = juce::String (shown / 60 % 60).paddedLeft ('0', shown >= 3600 ? 2 : 1) + ":" +
                                   juce::String (shown % 60).paddedLeft ('0', 2);
    const auto time = shown >= 3600 ? juce::String (shown / 3600) + ":" + minutesAndSeconds : minutesAndSeconds;
    return "Tries: " + juce::String (tries) + "\nTime: " + time;
}

void GuessProgress::timerCallback()
{
    refresh();
}

void GuessProgress::refresh()
{
    // Until the first start there is no clock function to call, so the text stays as it is.
    if (seconds)
        setText (Text (triesSoFar, seconds()), juce::dontSendNotification);
}

} // namespace prismara
