#include "Guessing/GuessScreen.h"

#include "ScreenSupport/ReplyTo.h"
#include "ScreenSupport/ScreenOwner.h"
#include "ScreenSupport/ShowText.h"
#include "BinaryData.h"
#include "Tri/TriCanvas.h"

#include <algorithm>
#include <limits>

namespace prismara
{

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

/** The verdict on a wrong answer, " is incorrect" or " is close!": the answer is shortened so
    that the verdict itself always fits the label, whatever was typed. */
juce::String Verdict (const juce::String& answer, const juce::String& judgement)
{
    constexpr int longestEchoedAnswer = 24;
    const auto echoed = answer.length() <= longestEchoedAnswer
                            ? answer
                            : answer.substring (0, longestEchoedAnswer - 1) + juce::String::charToString (0x2026);
    return echoed + judgement;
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

    addAndMakeVisible (progress);
    addAndMakeVisible (hintButton);
    hintButton.addListener (this);
    addAndMakeVisible (hintLabel);
    addChildComponent (reveal); // last, so that it lies over everything while shown
    reveal.onDone = [this] { owner->ToUserScreen(); };

    setTriOnShow (false);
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
    progress.setBounds (column, 120, 150, 40);
    answerEditor.setBounds (column, 168, 150, 24);
    sendAnswerButton.setBounds (column, 196, 150, 24);
    // Down to the gap above "Give Up": room for a verdict or a message on several lines.
    resultLabel.setBounds (column, 232, 150, 64);
    giveUpButton.setBounds (column, 304, 150, 24);
    hintButton.setBounds (column, 340, 150, 24);
    // Room for the blanks of a subject of two long words.
    hintLabel.setBounds (column, 368, 150, 64);
    reveal.setBounds (getLocalBounds());
}

void GuessScreen::visibilityChanged()
{
    // However the player left, the Tri is no longer in front of them: its clock stops, and a
    // give-up whose word has not come yet shows nothing.
    if (isVisible())
        return;

    setTriOnShow (false);
    givingUp = false;
    reveal.dismiss();
}

void GuessScreen::buttonClicked (juce::Button* button)
{
    if (button == &sendAnswerButton)
        checkAnswer();
    else if (button == &giveUpButton)
        giveUp();
    else if (button == &hintButton)
        takeHint();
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
    setTriOnShow (false);
    // Nothing of the Tri before stays beside the one coming, or beside a failure.
    progress.setText ({}, juce::dontSendNotification);
    hintLabel.setText ({}, juce::dontSendNotification);
    showResult ("Downloading Creation", juce::Colours::orange);

    database.getSomethingToGuess (ReplyTo (this, &GuessScreen::handleTriReply));
}

void GuessScreen::checkAnswer()
{
    if (! triOnShow)
        return;

    const GameServer::Guess guess{ owner->username, answerEditor.getText(), triId, secondsSpent(), hints, tries };
    showResult ("Checking answer..", juce::Colours::orange);

    database.takeAGuess (guess, ReplyTo (this, &GuessScreen::handleGuessReply));
}

void GuessScreen::takeHint()
{
    if (! triOnShow)
        return;

    database.getHint (owner->username, triId, ReplyTo (this, &GuessScreen::handleHintReply));
}

void GuessScreen::giveUp()
{
    if (givingUp)
        return;

    if (! triOnShow)
        return owner->ToUserScreen();

    setTriOnShow (false);
    givingUp = true;
    showResult ("Giving up..", juce::Colours::orange);

    database.giveUp (owner->username, triId, ReplyTo (this, &GuessScreen::handleGiveUpReply));
}

int GuessScreen::secondsSpent() const
{
    return WholeSecondsBetween (startTime, clock());
}

void GuessScreen::showResult (const juce::String& text, juce::Colour colour)
{
    ShowText (resultLabel, text, colour);
}

void GuessScreen::setTriOnShow (bool shown)
{
    triOnShow = shown;
    sendAnswerButton.setEnabled (shown);
    hintButton.setEnabled (shown);

    if (shown)
        progress.start ([this] { return secondsSpent(); });
    else
        progress.stop();
}

void GuessScreen::offerAnswerForReplacing()
{
    if (isShowing())
        answerEditor.grabKeyboardFocus();

    answerEditor.selectAllForReplacing();
}

void GuessScreen::handleTriReply (const ServerReply<TriToGuess>& reply)
{
    const auto* tri = reply.answer();

    if (tri == nullptr)
    {
        showResult (reply.whyNot(), juce::Colours::red);
        guesser.loadFromString ({}); // shows plain black instead of the previous Tri
        return;
    }

    triId = tri->id;
    creator = tri->maker;
    const auto error = guesser.loadFromString (tri->data);

    if (error.isNotEmpty())
        return showResult (error, juce::Colours::red);

    showResult ("Created by " + creator, juce::Colours::black);
    hints = 0;
    tries = 0;
    startTime = clock();
    setTriOnShow (true);
    offerAnswerForReplacing();
}

void GuessScreen::handleGuessReply (const ServerReply<GuessVerdict>& reply)
{
    const auto* verdict = reply.answer();

    if (verdict == nullptr)
    {
        showResult (reply.whyNot(), juce::Colours::red);
        return offerAnswerForReplacing();
    }

    if (verdict->correct)
    {
        setTriOnShow (false); // solved: no more answers to it
        owner->ShowWellDone();
        owner->ToUserScreen();
        return;
    }

    ++tries;
    progress.setTries (tries);
    // The editor's text now, which the player may have changed since sending.
    if (verdict->close)
        showResult (Verdict (answerEditor.getText(), " is close!"), juce::Colours::orange);
    else
        showResult (Verdict (answerEditor.getText(), " is incorrect"), juce::Colours::black);
    offerAnswerForReplacing();
}

void GuessScreen::handleHintReply (const ServerReply<Hint>& reply)
{
    const auto* hint = reply.answer();

    if (hint == nullptr)
        return ShowText (hintLabel, reply.whyNot(), juce::Colours::red);

    hints = hint->count;
    ShowText (hintLabel, hint->text, juce::Colours::black);
}

void GuessScreen::handleGiveUpReply (const ServerReply<GivenUp>& reply)
{
    if (! givingUp)
        return; // the player has left already

    const auto* givenUp = reply.answer();

    if (givenUp == nullptr)
    {
        // Back as a player who gives up without telling the server: nothing was recorded, so
        // nothing is lost, and the Tri may come round again.
        return owner->ToUserScreen();
    }

    reveal.show (givenUp->subject);
}

} // namespace prismara
