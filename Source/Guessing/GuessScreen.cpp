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
    // Every Tri starts with an empty box, which still says what it is for.
    answerEditor.setTextToShowWhenEmpty ("Answer", juce::Colours::grey);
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
    // Wider than the column, into the free background on its right, so that the server's
    // longest refusals, such as the answer limit's, stand whole.
    resultLabel.setBounds (column, 232, textWidth, 64);
    giveUpButton.setBounds (column, 304, 150, 24);
    hintButton.setBounds (column, 340, 150, 24);
    // Room for the blanks of a subject of two long words, or a refusal.
    hintLabel.setBounds (column, 368, textWidth, 64);
    reveal.setBounds (getLocalBounds());
}

void GuessScreen::visibilityChanged()
{
    // However the player left, the Tri is no longer in front of them: its clock stops, and a
    // give-up whose word has not come yet shows nothing.
    if (isVisible())
        return giveAnswerTheKeys();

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
    giveUpRefused = false;
    // Nothing of the Tri before stays beside the one coming, or beside a failure: above all
    // not its answer, which a Return would send to the next Tri.
    answerEditor.clear();
    progress.setText ({}, juce::dontSendNotification);
    hintLabel.setText ({}, juce::dontSendNotification);
    showResult ("Downloading Creation", juce::Colours::orange);

    database.getSomethingToGuess (ReplyTo (this, &GuessScreen::handleTriReply));
}

void GuessScreen::checkAnswer()
{
    if (! triOnShow)
        return;

    // A blank answer cannot be right; sent, it would only count as a wrong try.
    if (answerEditor.getText().trim().isEmpty())
    {
        showResult ("Type your answer first", juce::Colours::orange);
        return giveAnswerTheKeys();
    }

    const GameServer::Guess guess{ owner->username, answerEditor.getText(), triId, secondsSpent(), hints, tries };
    showResult ("Checking answer..", juce::Colours::orange);

    database.takeAGuess (guess, ReplyTo (this, &GuessScreen::handleGuessReply));
}

void GuessScreen::takeHint()
{
    if (! triOnShow)
        return;

    database.getHint (owner->username, triId, ReplyTo (this, &GuessScreen::handleHintReply));
    // At once, so that the Return that sends the answer never buys another hint.
    giveAnswerTheKeys();
}

void GuessScreen::giveUp()
{
    if (givingUp)
        return;

    // Once refused, a second press leaves without asking again: the player is never held here.
    if (! triOnShow || giveUpRefused)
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

void GuessScreen::giveAnswerTheKeys()
{
    if (isShowing() && ! answerEditor.hasKeyboardFocus (false))
        answerEditor.grabKeyboardFocus();
}

void GuessScreen::offerAnswerForReplacing()
{
    giveAnswerTheKeys();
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
        owner->ShowWellDone (verdict->points);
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
    giveAnswerTheKeys();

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
        // Nothing was recorded: the Tri stays, with why, to be answered still or left with a
        // second press, which then asks nothing.
        givingUp = false;
        giveUpRefused = true;
        setTriOnShow (true);
        showResult (reply.whyNot(), juce::Colours::red);
        return offerAnswerForReplacing();
    }

    reveal.show (givenUp->subject);
}

} // namespace prismara
