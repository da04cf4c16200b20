/*
 * Runs the screen that stands before a log-in. Becoming visible sends a version check, whose reply
 * decides whether the version notice and its link button appear. Pressing Log In, or Return in the
 * password box, checks the two editors and sends either a log-in or an account creation; both are
 * answered in one handler, which hands over to the owner on success and shows the reply in red
 * otherwise. The two kinds of request share one database member and one status label, so a later
 * message replaces an earlier one.
 */
#include "Accounts/StartScreen.h"

#include "BinaryData.h"
#include "Communication/BrowserLauncher.h"
#include "Communication/DeviceId.h"
#include "ScreenSupport/ReplyTo.h"
#include "ScreenSupport/ScreenOwner.h"
#include "ScreenSupport/ShowText.h"
#include "Communication/ServerProtocol.h"
#include "Settings.h"

namespace prismara
{

namespace
{
// Besides filling the name box, this is what forgetPassword() and offerName() compare against to
// recognise the guest; the match is exact, including case.
const juce::String guestName{ "Anonymous" };
}

StartScreen::StartScreen (ScreenOwner* ownerToUse)
    : background (juce::ImageFileFormat::loadFrom (BinaryData::bgstart_jpg, BinaryData::bgstart_jpgSize)),
      owner (ownerToUse)
{
    addAndMakeVisible (nameEditor);
    nameEditor.setText (guestName);
    nameEditor.addListener (this);

    addAndMakeVisible (passwordEditor);
    passwordEditor.setText (Settings::guestPassword);
    passwordEditor.addListener (this);

    addAndMakeVisible (logInButton);
    logInButton.addListener (this);

    addAndMakeVisible (newUserToggle);
    addAndMakeVisible (statusLabel);
    addAndMakeVisible (versionLabel);

    // Added hidden, unlike the other controls: handleVersionReply() shows it once there is a link
    // to open.
    addChildComponent (goToLinkButton);
    goToLinkButton.addListener (this);
}

StartScreen::~StartScreen() = default;

void StartScreen::visibilityChanged()
{
    // JUCE calls this on hiding as well as on showing, and only a showing should ask the server.
    if (! isVisible())
        return;

    // A successful log-in leaves "Logging In" in the label, which would otherwise still be there
    // after the log-out.
    statusLabel.setText ({}, juce::dontSendNotification);
    database.request (ScriptRequest (Protocol::Scripts::versionCheck),
                      ReplyTo (this, &StartScreen::handleVersionReply));
}

void StartScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::blue);
    g.drawImageAt (background, 0, 0);
}

void StartScreen::resized()
{
    // Everything below hangs off this box. In a window 1024 wide it starts at x = 512 - 75 = 437;
    // the password box follows at y = 448, the log-in button at 484 and the status label at 512,
    // ending at 576.
    nameEditor.setBounds (getWidth() / 2 - 75, 420, 150, 24);
    passwordEditor.setBounds (nameEditor.getBounds().translated (0, 28));
    logInButton.setBounds (passwordEditor.getBounds().translated (0, 36));
    newUserToggle.setBounds (passwordEditor.getX() + 162, passwordEditor.getY(), 24, passwordEditor.getHeight());
    // Down to the window's edge: a refusal or a failure with its cause on up to four lines.
    statusLabel.setBounds (logInButton.getX(), logInButton.getY() + 28, logInButton.getWidth(), 64);
    goToLinkButton.setBounds (logInButton.getBounds().translated (-300, 0));
    versionLabel.setBounds (goToLinkButton.getX(), goToLinkButton.getY() - 108, goToLinkButton.getWidth(), 96);
}

void StartScreen::buttonClicked (juce::Button* button)
{
    if (button == &logInButton)
        tryLogin();
    else if (button == &goToLinkButton)
        OpenInBrowser (linkURL);
}

void StartScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Return walks the form: from the name to the password, then to a click of the button, so
    // keyboard and mouse both reach tryLogin() through buttonClicked().
    if (&editor == &nameEditor)
        passwordEditor.grabKeyboardFocus();
    else if (&editor == &passwordEditor)
        logInButton.triggerClick();
}

void StartScreen::tryLogin()
{
    const auto name = nameEditor.getText();
    const auto password = passwordEditor.getText();

    // Lengths count characters, and a refusal here sends nothing. Names of 2 to 250 characters
    // pass, both ends included; a password needs at least 3 and has no upper limit here.
    if (name.length() < 2)
        return showStatus ("Username Too Short", juce::Colours::orange);

    if (name.length() > 250)
        return showStatus ("Username Too Long", juce::Colours::orange);

    if (password.length() < 3)
        return showStatus ("Password Too Short", juce::Colours::orange);

    juce::URL request;

    if (newUserToggle.getToggleState())
    {
        request = ScriptRequest (Protocol::Scripts::createUser,
                                 { { Protocol::Fields::username, name }, { Protocol::Fields::password, password } });
        showStatus ("Creating User", juce::Colours::orange);
    }
    else
    {
        // The device id goes with a log-in but not with an account creation.
        const auto deviceId = DeviceId();
        request = ScriptRequest (Protocol::Scripts::logIn, { { Protocol::Fields::username, name },
                                                             { Protocol::Fields::password, password },
                                                             { Protocol::Fields::deviceId, deviceId } });
        juce::Logger::outputDebugString (deviceId);
        showStatus ("Logging In", juce::Colours::orange);
    }

    database.request (request, ReplyTo (this, &StartScreen::handleAccountReply));
}

void StartScreen::showStatus (const juce::String& text, juce::Colour colour)
{
    ShowText (statusLabel, text, colour);
}

void StartScreen::forgetPassword()
{
    // The guest's password is no secret: it stands in the box for anyone to use.
    if (nameEditor.getText() == guestName)
        passwordEditor.setText (Settings::guestPassword);
    else
        passwordEditor.clear();
}

void StartScreen::offerName (const juce::String& name)
{
    if (name.isEmpty() || name == guestName)
        return;

    nameEditor.setText (name);
    // The box may still hold the guest's password from the constructor, which does not belong to
    // this name.
    passwordEditor.clear();
}

void StartScreen::handleVersionReply (const juce::String& reply)
{
    // A server that cannot be reached is worth knowing before a log-in is tried.
    if (! BeginsWithSuccess (reply))
        return showStatus (reply, juce::Colours::red);

    const auto lines = ReplyFields (reply, Protocol::VersionReply::separator);

    // Any difference counts, with no notion of older or newer: a client ahead of the server gets
    // the notice too.
    if (lines[Protocol::VersionReply::version] != Settings::clientVersion)
    {
        versionLabel.setText (ShownText (lines[Protocol::VersionReply::message]), juce::dontSendNotification);
        goToLinkButton.setVisible (true);
        // Taken over unparsed, so that parameters within the link stay part of its text.
        linkURL = juce::URL::createWithoutParsing (lines[Protocol::VersionReply::link]);
    }
    else
    {
        // The check runs at each showing, so a notice left by an earlier reply has to be taken
        // back when the versions agree.
        versionLabel.setText ({}, juce::dontSendNotification);
        goToLinkButton.setVisible (false);
        linkURL = juce::URL();
    }
}

void StartScreen::handleAccountReply (const juce::String& reply)
{
    if (IsExactSuccess (reply))
    {
        // The account exists now: the next log-in, after a log-out, must not try to make it again.
        newUserToggle.setToggleState (false, juce::dontSendNotification);
        owner->LoginSucceededForUsername (nameEditor.getText());
    }
    else
        showStatus (reply, juce::Colours::red);
}

} // namespace prismara
