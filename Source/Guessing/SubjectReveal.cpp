#include "Guessing/SubjectReveal.h"

#include <utility>

SubjectReveal::SubjectReveal()
{
    setWantsKeyboardFocus (true);
    setVisible (false);
}

void SubjectReveal::show (const juce::String& subject, std::function<void()> onGone)
{
    text = "It was: " + subject;
    whenGone = std::move (onGone);
    setVisible (true);
    toFront (true);
    grabKeyboardFocus();
    startTimer (showMs);
    repaint();
}

void SubjectReveal::paint (juce::Graphics& g)
{
    // A dark band across the middle, so the words stand out on any Tri.
    const auto band = getLocalBounds().withSizeKeepingCentre (getWidth(), 120);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillRect (band);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (48.0f, juce::Font::bold));
    g.drawFittedText (text, band.reduced (24, 0), juce::Justification::centred, 1);
}

void SubjectReveal::mouseDown (const juce::MouseEvent&)
{
    dismiss();
}

bool SubjectReveal::keyPressed (const juce::KeyPress&)
{
    dismiss();
    return true;
}

void SubjectReveal::timerCallback()
{
    dismiss();
}

void SubjectReveal::dismiss()
{
    stopTimer();
    setVisible (false);
    // Taken out first: what it does may show the subject again.
    if (auto gone = std::exchange (whenGone, nullptr))
        gone();
}
