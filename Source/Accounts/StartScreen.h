#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ScreenSupport/ReplacingTextEditor.h"
#include "Communication/DatabaseCommunication.h"

namespace prismara
{

class ScreenOwner;

/** The first screen: checks the client's version each time it is shown, and logs a
    player in or creates an account. The guest account is pre-filled. */
class StartScreen : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    explicit StartScreen (ScreenOwner* owner);
    ~StartScreen() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    /** Validates the editors and sends a log-in, or an account creation when the toggle is on. */
    void tryLogin();

    /** Shows a line of progress, validation or refusal under the log-in button. */
    void showStatus (const juce::String& text, juce::Colour colour);

    /** Empties the password box at a log-out, so that the next player at this computer cannot
        log in as the last; the name stays. The guest's password, which anyone may use, stays. */
    void forgetPassword();

    /** Puts a remembered player's name in place of the guest's, with an empty password for
        them to type. The guest's own name, or none, leaves the guest account filled in. */
    void offerName (const juce::String& name);

private:
    void handleVersionReply (const juce::String& reply);
    void handleAccountReply (const juce::String& reply);

    DatabaseCommunication database;
    juce::Image background;
    ReplacingTextEditor nameEditor{ "Name" };
    ReplacingTextEditor passwordEditor{ "Password", '*' };
    juce::TextButton logInButton{ "Log In" };
    juce::Label statusLabel;
    juce::ToggleButton newUserToggle;
    juce::Label versionLabel;
    juce::TextButton goToLinkButton{ "Go To Link" };
    juce::URL linkURL;
    ScreenOwner* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StartScreen)
};

} // namespace prismara
