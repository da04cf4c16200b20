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

/** The verdict on a wrong answer: the answer is shortened so that the verdict itself always
    fits the label, whatever was typed. */
juce::String IncorrectVerdict (const juce::String& answer)
{
    constexpr int longestEchoedAnswer = 24;
    const auto echoed = answer.length() <= longestEchoedAnswer
                            ? answer
                            : answer.substring (0, longestEchoedAnswer - 1) + juce::String::charToString (0x2026);
    return echoed + " is incorrect";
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
    answerEditor.setBounds (column, 168, 150, 24);
    sendAnswerButton.setBounds (column, 196, 150, 24);
    // Down to the gap above "Give Up": room for a verdict or a message on several lines.
    resultLabel.setBounds (column, 232, 150, 64);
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
    setTriOnShow (false);
    showResult ("Downloading Creation", juce::Colours::orange);

    database.request (ScriptRequest (Protocol::Scripts::getSomethingToGuess),
                      ReplyTo (this, &GuessScreen::handleTriReply));
}

void GuessScreen::checkAnswer()
{
    if (! triOnShow)
        return;

    const auto request =
        ScriptRequest (Protocol::Scripts::takeAGuess,
                       { { Protocol::Fields::username, owner->username },
                         { Protocol::Fields::answer, answerEditor.getText() },
                         { Protocol::Fields::tri, juce::String ((juce::uint32)triId) },
                         { Protocol::Fields::timeSpent, juce::String (WholeSecondsBetween (startTime, clock())) },
                         { Protocol::Fields::hints, juce::String (hints) },
                         { Protocol::Fields::tries, juce::String (tries) } });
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

void GuessScreen::setTriOnShow (bool shown)
{
    triOnShow = shown;
    sendAnswerButton.setEnabled (shown);
}

void GuessScreen::offerAnswerForReplacing()
{
    if (isShowing())
        answerEditor.grabKeyboardFocus();

    answerEditor.selectAllForReplacing();
}

void GuessScreen::handleTriReply (const juce::String& reply)
{
    if (! BeginsWithSuccess (reply))
    {
        showResult (reply, juce::Colours::red);
        guesser.loadFromString ({}); // shows plain black instead of the previous Tri
        return;
    }

    const auto lines = ReplyFields (reply, Protocol::TriReply::separator);
    triId = lines[Protocol::TriReply::id].getIntValue();
    creator = lines[Protocol::TriReply::maker];
    const auto error = guesser.loadFromString (lines[Protocol::TriReply::data]);

    if (error.isNotEmpty())
        return showResult (error, juce::Colours::red);

    showResult ("Created by " + creator, juce::Colours::black);
    hints = 0;
    tries = 0;
    startTime = clock();
    setTriOnShow (true);
    offerAnswerForReplacing();
}

void GuessScreen::handleGuessReply (const juce::String& reply)
{
    if (! BeginsWithSuccess (reply))
    {
        showResult (reply, juce::Colours::red);
        return offerAnswerForReplacing();
    }

    if (ReplyFields (reply, Protocol::GuessReply::separator)[Protocol::GuessReply::verdict].getIntValue() != 0)
    {
        setTriOnShow (false); // solved: no more answers to it
        owner->ShowWellDone();
        owner->ToUserScreen();
        return;
    }

    ++tries;
    // The editor's text now, which the player may have changed since sending.
    showResult (IncorrectVerdict (answerEditor.getText()), juce::Colours::black);
    offerAnswerForReplacing();
}
