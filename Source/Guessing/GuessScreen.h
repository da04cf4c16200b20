#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ScreenSupport/ReplacingTextEditor.h"
#include "Communication/DatabaseCommunication.h"
#include "Guessing/GuesserComponent.h"

#include <functional>

class ScreenOwner;

/** The screen on which a player guesses another player's Tri: it fetches a Tri, shows its
    triangles and maker, and sends each answer with the time spent and the count of wrong
    tries until the server accepts one or the player gives up. */
class GuessScreen : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    using Clock = std::function<juce::Time()>;

    explicit GuessScreen (ScreenOwner* owner);
    ~GuessScreen() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    /** Asks the server for a Tri to guess; the viewer keeps the previous one until it arrives. */
    void loadQuestion();

    /** Sends the typed answer for the Tri on show, as it stands, with the time spent. Without
        a Tri on show (none arrived, or it was solved) nothing is sent. */
    void checkAnswer();

    /** Back to the user screen without telling the server. */
    void giveUp();

    /** Replaces the wall clock that times the answers; tests drive time through this. */
    void setClock (Clock newClock);

private:
    void showResult (const juce::String& text, juce::Colour colour);
    void handleTriReply (const juce::String& reply);
    void handleGuessReply (const juce::String& reply);
    void setTriOnShow (bool shown);
    void offerAnswerForReplacing();

    juce::Image background;
    int triId = 0;
    int hints = 0;          // nothing offers a hint; sent as it is, always 0
    int tries = 0;          // answers to the Tri on show that the server judged incorrect
    bool triOnShow = false; // a Tri that loaded and is not yet solved: only it takes answers
    juce::Time startTime;
    juce::String creator;
    ScreenOwner* owner;
    GuesserComponent guesser;
    DatabaseCommunication database;
    ReplacingTextEditor answerEditor;
    juce::Label resultLabel{ {}, "Result" };
    juce::TextButton giveUpButton{ "Give Up" };
    juce::TextButton sendAnswerButton{ "Send Answer" };
    Clock clock{ &juce::Time::getCurrentTime };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuessScreen)
};
