#include "Guessing/GuessScreen.h"

#include "ScreenSupport/ReplyTo.h"
#include "ScreenSupport/ScreenOwner.h"
#include "ScreenSupport/ShowText.h"
#include "BinaryData.h"
#include "Communication/ServerProtocol.h"
#include "Tri/TriCanvas.h"

#include <algorithm>
#include <limits>

namespace
{
/** Whole seconds from one moment to another, truncated toward zero. Clamped into the int range,
    because converting a double beyond it is undefined: before the first Tri is shown the clock
    counts from the epoch, which passes INT_MAX seconds in 2038. */
int WholeSecondsBetween (juce::Time from, juce::Time to)
{
    const auto seconds = (to - from).inSeconds();
    return (int)std::clamp (seconds, (double)std::numeric_limits<int>::min(), (double)std::numeric_limits<int>::max());
}
} // namespace

GuessScreen::GuessScreen (ScreenOwner* ownerToUse)
    : background (juce::ImageFileFormat::loadFrom (BinaryData::bgguess_jpg, BinaryData::bgguess_jpgSize)),
      owner (ownerToUse)
{
    addAndMakeVisible (guesser);
    addAndMakeVisible (resultLabel);

    addAndMakeVisible (answerEditor);
    answerEditor.setText ("Answer");
    answerEditor.addListener (this);

    for (auto* button : { &giveUpButton, &sendAnswerButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }
}

GuessScreen::~GuessScreen() = default;

void GuessScreen::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}

void GuessScreen::resized()
{
    const auto margin = (getHeight() - TriCanvas::height) / 2;
    guesser.setBounds (margin, margin, TriCanvas::width, TriCanvas::height);

    const auto column = guesser.getRight() + 75;
    answerEditor.setBounds (column, 168, 150, 24);
    sendAnswerButton.setBounds (column, 196, 150, 24);
    resultLabel.setBounds (column, 232, 150, 24);
    giveUpButton.setBounds (column, 304, 150, 24);
}

void GuessScreen::buttonClicked (juce::Button* button)
{
    if (button == &sendAnswerButton)
        checkAnswer();
    else if (button == &giveUpButton)
        giveUp();
}

void GuessScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Through the button, so that Return and a click are one and the same action.
    if (&editor == &answerEditor)
        sendAnswerButton.triggerClick();
}

void GuessScreen::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

void GuessScreen::loadQuestion()
{
    showResult ("Downloading Creation", juce::Colours::orange);

    database.request (ScriptRequest ("GetSomethingToGuess.php"), ReplyTo (this, &GuessScreen::handleTriReply));
}

void GuessScreen::checkAnswer()
{
    const auto request =
        ScriptRequest ("TakeAGuess.php", { { "username", owner->username },
                                           { "answer", answerEditor.getText() },
                                           { "tri", juce::String ((juce::uint32)triId) },
                                           { "timespent", juce::String (WholeSecondsBetween (startTime, clock())) },
                                           { "hints", juce::String (hints) },
                                           { "tries", juce::String (tries) } });
    showResult ("Checking answer..", juce::Colours::orange);

    database.request (request, ReplyTo (this, &GuessScreen::handleGuessReply));
}

void GuessScreen::giveUp()
{
    owner->ToUserScreen();
}

void GuessScreen::showResult (const juce::String& text, juce::Colour colour)
{
    ShowText (resultLabel, text, colour);
}

void GuessScreen::handleTriReply (const juce::String& reply)
{
    if (! BeginsWithSuccess (reply))
    {
        showResult (reply, juce::Colours::red);
        guesser.loadFromString ({}); // shows plain black instead of the previous Tri
        return;
    }

    const auto lines = ReplyFields (reply);
    triId = lines[1].getIntValue();
    creator = lines[2];
    const auto error = guesser.loadFromString (lines[3]);

    if (error.isNotEmpty())
        return showResult (error, juce::Colours::red);

    showResult ("Created by " + creator, juce::Colours::black);
    hints = 0;
    tries = 0;
    startTime = clock();
}

void GuessScreen::handleGuessReply (const juce::String& reply)
{
    if (! BeginsWithSuccess (reply))
        return showResult (reply, juce::Colours::red);

    if (ReplyFields (reply)[1].getIntValue() != 0)
    {
        owner->ShowWellDone();
        owner->ToUserScreen();
        return;
    }

    ++tries;
    // The editor's text now, which the player may have changed since sending.
    showResult (answerEditor.getText() + " is incorrect", juce::Colours::black);
}
