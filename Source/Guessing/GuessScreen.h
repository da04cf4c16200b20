#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ScreenSupport/ReplacingTextEditor.h"
#include "Communication/DatabaseCommunication.h"
#include "Guessing/GuesserComponent.h"
#include "Guessing/GuessProgress.h"
#include "Guessing/SubjectReveal.h"

#include <functional>

namespace prismara
{

class ScreenOwner;

/** The screen on which a player guesses another player's Tri: it fetches a Tri, shows its
    triangles and maker, the tries and the time spent, gives hints on request, and sends each
    answer with the time spent and the counts of hints and wrong tries until the server accepts
    one or the player gives up and is told the word. */
class GuessScreen : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    using Clock = std::function<juce::Time()>;

    explicit GuessScreen (ScreenOwner* owner);
    ~GuessScreen() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    /** Asks the server for a Tri to guess; the viewer keeps the previous one until it arrives. */
    void loadQuestion();

    /** Sends the typed answer for the Tri on show, as it stands, with the time spent. Without
        a Tri on show (none arrived, or it was solved), or for a blank answer, nothing is sent. */
    void checkAnswer();

    /** Asks the server for the next hint to the Tri on show. */
    void takeHint();

    /** Tells the server that the player gives up on the Tri on show, shows its word for a
        moment and goes back to the user screen. Without a Tri on show it goes back at once; so
        it does after the server refused to give the word up, which stays on show with why. */
    void giveUp();

    /** Replaces the wall clock that times the answers; tests drive time through this. */
    void setClock (Clock newClock);

private:
    void showResult (const juce::String& text, juce::Colour colour);
    void handleTriReply (const juce::String& reply);
    void handleGuessReply (const juce::String& reply);
    void handleHintReply (const juce::String& reply);
    void handleGiveUpReply (const juce::String& reply);
    int secondsSpent() const;
    void setTriOnShow (bool shown);
    void giveAnswerTheKeys();
    void offerAnswerForReplacing();

    /** The width of the labels that show the server's texts. */
    static constexpr int textWidth = 240;

    juce::Image background;
    int triId = 0;
    int hints = 0;              // hints to the Tri on show, as the server counted them
    int tries = 0;              // answers to the Tri on show that the server judged incorrect
    bool triOnShow = false;     // a Tri that loaded and is not yet solved: only it takes answers
    bool givingUp = false;      // asked the server for the word; leaves once it was shown
    bool giveUpRefused = false; // the server kept the word of the Tri on show: leaving asks no more
    juce::Time startTime;
    juce::String creator;
    ScreenOwner* owner;
    GuesserComponent guesser;
    DatabaseCommunication database;
    ReplacingTextEditor answerEditor;
    juce::Label resultLabel{ {}, "Result" };
    juce::TextButton giveUpButton{ "Give Up" };
    juce::TextButton sendAnswerButton{ "Send Answer" };
    GuessProgress progress;
    juce::TextButton hintButton{ "Hint" };
    juce::Label hintLabel;
    SubjectReveal reveal;
    Clock clock{ &juce::Time::getCurrentTime };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuessScreen)
};

} // namespace prismara
