/*
 * Lays a word over the screen until a click, a key or the timer ends it; all three meet in finish,
 * which hides the overlay and then calls onDone, whereas dismiss hides it without that call.
 */
#include "Guessing/SubjectReveal.h"

#include "ScreenSupport/ShowText.h"

namespace prismara
{

SubjectReveal::SubjectReveal()
{
    setWantsKeyboardFocus (true);
    setVisible (false);
}

void SubjectReveal::show (const juce::String& subject)
{
    text = "It was: " + ShownText (subject);
    setVisible (true);
    toFront (false);
    if (isShowing())
        grabKeyboardFocus();
    repaint();
    startTimer (shownMs);
}

void SubjectReveal::dismiss()
{
    stopTimer();
    setVisible (false);
}

void SubjectReveal::paint (juce::Graphics& g)
{
    // Dims what lies below, so the word stands out over any Tri.
    g.fillAll (juce::Colours::black.withAlpha (0.6f));
    g.setColour (juce::Colours::white);
    g.setFont (40.0f);
    g.drawFittedText (text, getLocalBounds().reduced (40), juce::Justification::centred, 4);
}

void SubjectReveal::mouseDown (const juce::MouseEvent&)
{
    finish();
}

bool SubjectReveal::keyPressed (const juce::KeyPress&)
{
    finish();
    // Reports the key as used, so that it does not travel on to the parent components.
    return true;
}

void SubjectReveal::timerCallback()
{
    finish();
}

void SubjectReveal::finish()
{
    // Whichever ending comes first hides the overlay, so a later one stops here and onDone runs
    // once per showing.
    if (! isVisible())
        return;

    dismiss();
    if (onDone)
        onDone();
}

} // namespace prismara
