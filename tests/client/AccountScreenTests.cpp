/*
 * Drives the client's real main component against a scripted server and checks what the start and
 * user screens show and which requests they send. A test sets the reply for a script first, then
 * acts through the controls or calls the screen directly, and pumps the message loop until the
 * request or the visible change appears. Requests accumulate in the server for the whole test, so
 * expected counts include earlier steps and the version check made at start-up. Where a test shows
 * that nothing happens, it pumps for a fixed time instead, as there is no event to wait for.
 */
#include <gtest/gtest.h>

#include "App/MainComponent.h"
#include "FakeOpener.h"
#include "MessageLoop.h"
#include "ScopedBaseURL.h"
#include "ScriptedServer.h"
#include "SeenText.h"
#include "UserInput.h"

namespace prismara
{

namespace
{
std::string Repeat (char c, int count)
{
    return std::string ((size_t)count, c);
}

// The tests read the state of an exchange from this colour: orange while a log-in is under way,
// red for a refusal or failure, black for statistics that arrived.
juce::Colour TextColour (juce::Label& label)
{
    return label.findColour (juce::Label::textColourId);
}

// Keeps the order of the form, so comparing the result also fixes the order in which the fields
// are sent.
std::vector<std::string> Keys (const RecordedRequest& request)
{
    std::vector<std::string> keys;

    for (const auto& field : request.form)
        keys.push_back (field.first);

    return keys;
}
} // namespace

/** The whole game window's content, talking to a scripted server, with handles on the
    start and user screens' controls as a player sees them. */
class AccountScreens : public ::testing::Test
{
protected:
    // The server and its base URL are members and exist before this body runs, so the component's
    // first request already goes to the scripted server. Waiting for that version check keeps it
    // from being mistaken for one that a test causes.
    AccountScreens()
    {
        main = std::make_unique<MainContentComponent>();
        window = std::make_unique<TestWindow> (*main);
        EXPECT_TRUE (PumpUntil ([&] { return server.requestsFor ("VersionCheck.php").size() == 1; }));
    }

    // The window was built on *main, so it goes first. Both are gone before the members are
    // destroyed, while the server and base URL still exist.
    ~AccountScreens() override
    {
        window = nullptr;
        main = nullptr;
    }

    // Controls without a caption are found by their position among the screen's children of that
    // type. Adding or reordering an editor or label on a screen can make these handles point to
    // another control.
    juce::TextEditor& nameEditor() { return *ChildrenOfType<juce::TextEditor> (main->startScreen)[0]; }
    juce::TextEditor& passwordEditor() { return *ChildrenOfType<juce::TextEditor> (main->startScreen)[1]; }
    juce::ToggleButton& newUserToggle() { return *ChildrenOfType<juce::ToggleButton> (main->startScreen)[0]; }
    juce::Label& statusLabel() { return *ChildrenOfType<juce::Label> (main->startScreen)[0]; }
    juce::Label& versionLabel() { return *ChildrenOfType<juce::Label> (main->startScreen)[1]; }
    juce::Button& logInButton() { return *ButtonWithText (main->startScreen, "Log In"); }
    juce::Button& goToLinkButton() { return *ButtonWithText (main->startScreen, "Go To Link"); }
    juce::Label& triStatsLabel() { return *ChildrenOfType<juce::Label> (main->userScreen)[0]; }
    juce::Label& guessStatsLabel() { return *ChildrenOfType<juce::Label> (main->userScreen)[1]; }

    // Calls tryLogin directly, so it tests the screen's rules and not the button; a reply the test
    // relies on must be set before this call.
    void logInWith (const std::string& name, const std::string& password)
    {
        nameEditor().setText (juce::String::fromUTF8 (name.c_str()));
        passwordEditor().setText (juce::String::fromUTF8 (password.c_str()));
        main->startScreen.tryLogin();
    }

    /** Sends a version check whose reply is the given text and waits for it to be handled. */
    void checkVersionAnswering (const std::string& reply)
    {
        // The reply and the count come before the toggle, because the screen sends its version
        // check on becoming visible. The count is compared with its old value, so the helper can
        // be called repeatedly in a test.
        server.reply ("VersionCheck.php", reply);
        const auto before = server.requestsFor ("VersionCheck.php").size();
        main->startScreen.setVisible (false);
        main->startScreen.setVisible (true);
        ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("VersionCheck.php").size() > before; }));
        PumpFor (250); // the reply is handled on the message thread right after the request
    }

    // Declaration order is also construction order: baseURL asks the server for its address, so
    // the server has to come first.
    ScriptedServer server;
    ScopedBaseURL baseURL{ server.baseURL() };
    std::unique_ptr<MainContentComponent> main;
    std::unique_ptr<TestWindow> window;
};

// Only the length and kind of the guest password are fixed here, three digits, not which digits.
// The bounds pin the layout in pixels, so moving a control means changing this test.
TEST_F (AccountScreens, StartsWithTheGuestAccountFilledIn)
{
    EXPECT_EQ (nameEditor().getText(), "Anonymous");
    EXPECT_EQ (passwordEditor().getText().length(), 3);
    EXPECT_TRUE (passwordEditor().getText().containsOnly ("0123456789"));
    EXPECT_EQ (passwordEditor().getPasswordCharacter(), (juce::juce_wchar)'*');
    EXPECT_EQ (nameEditor().getBounds(), juce::Rectangle<int> (437, 420, 150, 24));
    EXPECT_EQ (newUserToggle().getBounds(), juce::Rectangle<int> (599, 448, 24, 24));
    EXPECT_EQ (goToLinkButton().getBounds(), juce::Rectangle<int> (137, 484, 150, 24));
    EXPECT_EQ (versionLabel().getBounds(), juce::Rectangle<int> (137, 376, 150, 96));
}

TEST_F (AccountScreens, ValidatesNameAndPasswordBeforeSendingAnything)
{
    struct Case
    {
        std::string name, password, status;
    };
    // The rows sit on both sides of each limit: a name of 2 to 250 characters passes, 1 and 251 do
    // not, and a password needs at least 3. With both too short, the name is reported. Spaces
    // count as characters, so \" b\" with three spaces as password is sent.
    const std::vector<Case> cases{
        { "", "123", "Username Too Short" },
        { "a", "123", "Username Too Short" },
        { "ab", "123", "Logging In" },
        { Repeat ('n', 250), "123", "Logging In" },
        { Repeat ('n', 251), "123", "Username Too Long" },
        { "ab", "12", "Password Too Short" },
        { "a", "1", "Username Too Short" },
        { " b", "   ", "Logging In" },
    };

    for (const auto& c : cases)
    {
        // A refusal keeps the start screen up, so the next row begins from the same place.
        // Clearing the requests lets each row expect a count of exactly one or none.
        server.reply ("LogIn.php", "Wrong username or password");
        server.clearRequests();
        logInWith (c.name, c.password);

        // Checked before the loop is pumped: the status must be set within tryLogin itself, not by
        // a reply.
        EXPECT_EQ (statusLabel().getText(), juce::String (c.status)) << c.name.size() << "/" << c.password;
        EXPECT_EQ (TextColour (statusLabel()), juce::Colours::orange);
        const bool sent = c.status == "Logging In";
        // For a row that sends nothing the condition holds at once, and the 150 ms below give a
        // wrongly sent request time to show up. For the others the same pause lets the reply
        // replace the orange status with the red one.
        PumpUntil ([&] { return ! sent || ! server.requestsFor ("LogIn.php").empty(); }, 3000);
        PumpFor (150);
        ASSERT_EQ (server.requestsFor ("LogIn.php").size(), sent ? 1u : 0u) << c.name.size() << "/" << c.password;

        if (sent)
        {
            EXPECT_EQ (server.requestsFor ("LogIn.php")[0].field ("username"), c.name) << "sent untrimmed";
            EXPECT_EQ (statusLabel().getText(), "Wrong username or password");
            EXPECT_EQ (TextColour (statusLabel()), juce::Colours::red);
        }
    }
}

// The toggle is set without a notification, so this passes only if tryLogin reads its state at the
// moment of the try. The two requests differ in their fields as well as in their script: only the
// log-in carries a device id, of 32 characters.
TEST_F (AccountScreens, TheToggleChoosesBetweenLogInAndCreateUser)
{
    server.reply ("LogIn.php", "no");
    server.reply ("CreateUser.php", "no");

    newUserToggle().setToggleState (true, juce::dontSendNotification);
    logInWith ("Ann", "secret");
    EXPECT_EQ (statusLabel().getText(), "Creating User");

    newUserToggle().setToggleState (false, juce::dontSendNotification);
    logInWith ("Ann", "secret");
    EXPECT_EQ (statusLabel().getText(), "Logging In");

    // Waiting for the log-in, the later of the two tries, and then finding one CreateUser request
    // shows that each try went to its own script exactly once.
    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("LogIn.php").size() == 1; }));
    const auto created = server.requestsFor ("CreateUser.php");
    ASSERT_EQ (created.size(), 1u);
    EXPECT_EQ (Keys (created[0]), (std::vector<std::string>{ "username", "password" }));
    EXPECT_EQ (created[0].field ("password"), "secret");

    const auto logIn = server.requestsFor ("LogIn.php")[0];
    EXPECT_EQ (Keys (logIn), (std::vector<std::string>{ "username", "password", "deviceid" }));
    EXPECT_EQ (logIn.field ("deviceid").size(), 32u);
}

TEST_F (AccountScreens, OnlyTheExactSuccessWordLogsIn)
{
    // Each refusal misses the accepted word narrowly: another spelling, a capital, a trailing
    // newline, a leading space, nothing at all. The label must show it unchanged, so the reply may
    // be neither trimmed nor matched by prefix.
    for (const std::string refusal : { "success", "Succes", "succes\n", " succes", "" })
    {
        server.reply ("LogIn.php", refusal);
        logInWith ("Ann", "secret");
        ASSERT_TRUE (PumpUntil ([&] { return TextColour (statusLabel()) == juce::Colours::red; }));
        EXPECT_EQ (statusLabel().getText(), juce::String (refusal));
        EXPECT_TRUE (main->startScreen.isVisible()) << refusal;
        // Sets the colour back to that of a running try, so the next round's wait for red depends
        // on its own reply.
        statusLabel().setColour (juce::Label::textColourId, juce::Colours::orange);
    }

    server.reply ("LogIn.php", "succes");
    logInWith ("Ann", "secret");
    ASSERT_TRUE (PumpUntil ([&] { return main->userScreen.isVisible(); }));
    EXPECT_FALSE (main->startScreen.isVisible());
    EXPECT_EQ (main->username, "Ann");
}

// Return is given to the name editor first and must send nothing. Had both editors logged in, the
// extra 200 ms would let a second request arrive and the last count would be 2.
TEST_F (AccountScreens, ReturnInThePasswordEditorLogsIn)
{
    server.reply ("LogIn.php", "no");
    main->startScreen.textEditorReturnKeyPressed (nameEditor());
    main->startScreen.textEditorReturnKeyPressed (passwordEditor());

    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("LogIn.php").size() == 1; }));
    PumpFor (200);
    EXPECT_EQ (server.requestsFor ("LogIn.php").size(), 1u);
}

// A reply holds the success word, a version, a text and a link, one per line. The steps build on
// each other: the refused reply in the second step must leave the text and link of the first in
// place, so their order matters.
TEST_F (AccountScreens, VersionRepliesShowOrHideTheLink)
{
    checkVersionAnswering ("succes\n2.0.0\nA new version is out\nhttps://example.org/get");
    EXPECT_EQ (versionLabel().getText(), "A new version is out");
    EXPECT_TRUE (goToLinkButton().isVisible());

    checkVersionAnswering ("Not found"); // without the success word nothing changes
    EXPECT_EQ (versionLabel().getText(), "A new version is out");
    EXPECT_TRUE (goToLinkButton().isVisible());

    checkVersionAnswering ("succes\n1.0.0\nignored\nignored");
    EXPECT_EQ (versionLabel().getText(), "");
    EXPECT_FALSE (goToLinkButton().isVisible());

    // The same version as in the step before, yet the text and link appear: the carriage return
    // stays on the version line, so it no longer equals 1.0.0.
    checkVersionAnswering ("succes\n1.0.0\r\nold line endings\nhttps://example.org");
    EXPECT_EQ (versionLabel().getText(), "old line endings");
    EXPECT_TRUE (goToLinkButton().isVisible());

    // Replies may be cut short. With only the success word there is no version line to match, so
    // the link is shown while the text stays empty.
    checkVersionAnswering ("succes\n1.0.0");
    checkVersionAnswering ("succes");
    EXPECT_EQ (versionLabel().getText(), "");
    EXPECT_TRUE (goToLinkButton().isVisible());
}

TEST_F (AccountScreens, GoToLinkOpensTheServersLinkAsOneUntouchedArgument)
{
    FakeOpener opener;
    // The link contains two shell command substitutions that would create this file if a shell
    // ever expanded them. It is deleted beforehand so that a leftover from an earlier run cannot
    // fail the test.
    const auto marker = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("prismara-pwned");
    marker.deleteFile();
    const std::string link = "https://example.org/a?b=$(touch " + marker.getFullPathName().toStdString() +
                             ")&c=`touch " + marker.getFullPathName().toStdString() + "`\"';x";

    checkVersionAnswering ("succes\n2.0.0\nUpdate\n" + link);
    goToLinkButton().triggerClick();

    ASSERT_TRUE (PumpUntil ([&] { return opener.record().existsAsFile(); }));
    // The opener's record comes first; the pause then gives a substituted command time to create
    // the marker before its absence is checked.
    PumpFor (300);
    // The whole link, quotes and semicolon included, must arrive as a single argument; the newline
    // at the end comes from the recording.
    EXPECT_EQ (opener.record().loadFileAsString(), juce::String (link) + "\n");
    EXPECT_FALSE (marker.exists());
}

TEST_F (AccountScreens, GoToLinkOpensNothingButWebAddresses)
{
    FakeOpener opener;

    // Another scheme, a script, an empty link and a text that a command would take for an option
    // must all be ignored. The button is clicked each time, so the refusal has to come from the
    // link and not from a hidden button.
    for (const std::string link : { "file:///etc/passwd", "javascript:alert(1)", "", "-h" })
    {
        checkVersionAnswering ("succes\n2.0.0\nUpdate\n" + link);
        goToLinkButton().triggerClick();
        PumpFor (300);
        EXPECT_FALSE (opener.record().exists()) << link;
    }
}

TEST_F (AccountScreens, UserScreenShowsEachStatisticsReplyInItsOwnLabel)
{
    // One reply fails and the other succeeds, which shows that the two labels are filled
    // independently. A refusal is shown whole in red, while a success loses only its first word,
    // so the newline after it remains and the expected text begins with one.
    server.reply ("GetTriStats.php", "Unknown player");
    server.reply ("GetGuessStats.php", "succes\nGuesses\nSolved: 4\nAvg Time: 12 s");
    main->LoginSucceededForUsername ("Ann");

    ASSERT_TRUE (PumpUntil ([&] { return TextColour (guessStatsLabel()) == juce::Colours::black; }));
    EXPECT_EQ (guessStatsLabel().getText(), "\nGuesses\nSolved: 4\nAvg Time: 12 s");
    EXPECT_EQ (TextColour (triStatsLabel()), juce::Colours::red);
    EXPECT_EQ (triStatsLabel().getText(), "Unknown player");

    const auto triRequests = server.requestsFor ("GetTriStats.php");
    ASSERT_EQ (triRequests.size(), 1u);
    EXPECT_EQ (triRequests[0].form, (std::vector<std::pair<std::string, std::string>>{ { "username", "Ann" } }));

    // Leaving for a new Tri and coming back must ask for the statistics again. The bare success
    // word then turns the red refusal into an empty black text.
    server.reply ("GetTriStats.php", "succes");
    main->StartNewTri();
    main->ToUserScreen();
    ASSERT_TRUE (PumpUntil ([&] { return TextColour (triStatsLabel()) == juce::Colours::black; }));
    EXPECT_EQ (triStatsLabel().getText(), "");
}

// The longest statistics the server writes, points and give-ups included, fit their labels.
TEST_F (AccountScreens, UserScreenShowsWholeStatisticsWithThePoints)
{
    const juce::String tri = "Tri\nCreated: 1234\nSolved: 56789\nAvg Time: 23 h 59 min\nPoints: 1234567";
    const juce::String guesses = "Guesses\nSolved: 56789\nGiven up: 1234\nAvg Time: 59 min 59 s\nPoints: 12345678";
    // The text follows the success word without a newline, so the label must hold exactly the
    // string that is compared below, with no empty line using up height.
    server.reply ("GetTriStats.php", "succes" + tri.toStdString());
    server.reply ("GetGuessStats.php", "succes" + guesses.toStdString());
    main->LoginSucceededForUsername ("Ann");

    ASSERT_TRUE (
        PumpUntil ([&] { return guessStatsLabel().getText() == guesses && triStatsLabel().getText() == tri; }));
    EXPECT_TRUE (ShowsWholeText (triStatsLabel()));
    EXPECT_TRUE (ShowsWholeText (guessStatsLabel()));
}

// Uses real clicks where other tests call tryLogin or LogOut. The password box still holds the
// guest's three digits, which is long enough for the try to be sent.
TEST_F (AccountScreens, LogInThenLogOutThroughTheButtons)
{
    server.reply ("LogIn.php", "succes");
    nameEditor().setText ("Ann");
    ClickAt (logInButton(), { 10, 10 });

    ASSERT_TRUE (PumpUntil ([&] { return main->userScreen.isVisible(); }));
    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("GetGuessStats.php").size() == 1; }));
    EXPECT_EQ (server.requestsFor ("GetTriStats.php")[0].field ("username"), "Ann");

    ClickAt (*ButtonWithText (main->userScreen, "Log Out"), { 10, 10 });

    EXPECT_TRUE (main->startScreen.isVisible());
    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("LogOut.php").size() == 1; }));
    EXPECT_EQ (server.requestsFor ("LogOut.php")[0].field ("username"), "Ann");
    // The second check comes from the start screen being shown again; the first was made when the
    // fixture started.
    EXPECT_TRUE (PumpUntil ([&] { return server.requestsFor ("VersionCheck.php").size() == 2; }));
    EXPECT_EQ (statusLabel().getText(), "");
}

TEST_F (AccountScreens, AnAccountOnceMadeIsLoggedIntoNextTime)
{
    server.reply ("CreateUser.php", "succes");
    server.reply ("LogIn.php", "succes");
    newUserToggle().setToggleState (true, juce::dontSendNotification);
    logInWith ("Bea", "seashells");
    ASSERT_TRUE (PumpUntil ([&] { return main->userScreen.isVisible(); }));
    // With the tick still set, the next try would ask to create the same name again instead of
    // logging in.
    EXPECT_FALSE (newUserToggle().getToggleState()) << "the account exists now";

    main->LogOut();
    passwordEditor().setText ("seashells"); // a log-out empties it
    main->startScreen.tryLogin();
    // The CreateUser count below is a total for the test, so 1 means that the second try added
    // none.
    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("LogIn.php").size() == 1; }));
    EXPECT_EQ (server.requestsFor ("CreateUser.php").size(), 1u);
    // Its reply handled, so that it cannot arrive in the middle of the next try.
    ASSERT_TRUE (PumpUntil ([&] { return main->userScreen.isVisible(); }));

    // A refused creation leaves the tick for another try with another name.
    server.reply ("CreateUser.php", "Username already taken");
    main->LogOut();
    passwordEditor().setText ("seashells");
    newUserToggle().setToggleState (true, juce::dontSendNotification);
    main->startScreen.tryLogin();
    ASSERT_TRUE (PumpUntil ([&] { return TextColour (statusLabel()) == juce::Colours::red; }));
    EXPECT_TRUE (newUserToggle().getToggleState());
}

TEST_F (AccountScreens, AFailedVersionCheckIsShownAtOnceWithTheAddressAndCause)
{
    // The failed check must reach the status label without any log-in being tried.
    checkVersionAnswering ("Not found");
    EXPECT_EQ (statusLabel().getText(), "Not found");
    EXPECT_EQ (TextColour (statusLabel()), juce::Colours::red);

    // Nothing listens on port 1 of the loopback.
    ScopedBaseURL nowhere{ juce::URL ("http://127.0.0.1:1/") };
    // Showing the screen again sends the check to the unreachable address. The wait below ends on
    // any text, so it relies on the earlier \"Not found\" being cleared as the screen reappears;
    // were it still there, the comparison would fail.
    main->startScreen.setVisible (false);
    main->startScreen.setVisible (true);
    ASSERT_TRUE (PumpUntil ([&] { return statusLabel().getText().isNotEmpty(); }));
    EXPECT_EQ (statusLabel().getText(), "Failed to connect, status code = 0: 127.0.0.1:1 refused the connection");
    EXPECT_EQ (TextColour (statusLabel()), juce::Colours::red);
    EXPECT_TRUE (ShowsWholeText (statusLabel()));
}

TEST_F (AccountScreens, TheNameBoxHasTheKeysAndTypingReplacesWhatABoxHolds)
{
    // Keys go to the main component and not to a chosen editor, so the text lands wherever the
    // focus really is.
    const auto type = [&] (const juce::String& text)
    {
        for (auto c : text)
            PressKey (*main, juce::KeyPress (c, {}, c));
    };

    // The window hands the keys on as the game's window does when it opens or is activated.
    main->grabKeyboardFocus();
    ASSERT_TRUE (nameEditor().hasKeyboardFocus (false));
    type ("Bea");
    EXPECT_EQ (nameEditor().getText(), "Bea");

    // Tab must select what the password box holds, or the typed word would be added to the guest's
    // digits.
    PressKey (*main, juce::KeyPress (juce::KeyPress::tabKey));
    ASSERT_TRUE (passwordEditor().hasKeyboardFocus (false));
    type ("seashells");
    EXPECT_EQ (passwordEditor().getText(), "seashells");

    // The box has no focus at this point, so the click has to select its whole text, and \"Cid\"
    // replaces \"Bea\" although the click fell inside the word.
    ClickAt (nameEditor(), { 20, 12 });
    type ("Cid");
    EXPECT_EQ (nameEditor().getText(), "Cid");

    // Given the keys by Tab, a first click into the box keeps its words selected; once typing
    // began, a click places the caret as usual.
    PressKey (*main, juce::KeyPress (juce::KeyPress::tabKey));
    // Tab and Shift+Tab leave the name box and return to it, so it has the focus by key and its
    // text selected before the click.
    PressKey (*main, juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_TRUE (nameEditor().hasKeyboardFocus (false));
    ClickAt (nameEditor(), { 10, 12 });
    type ("Dee");
    EXPECT_EQ (nameEditor().getText(), "Dee");
    // A click 2 pixels from the left edge puts the caret before the first letter, so typing A into
    // \"Dee\" gives \"ADee\"; a renewed selection would have left only \"A\".
    ClickAt (nameEditor(), { 2, 12 });
    type ("A");
    EXPECT_EQ (nameEditor().getText(), "ADee");

    // Back from a log-out, the name box has the keys again.
    main->LoginSucceededForUsername ("Cid");
    main->LogOut();
    EXPECT_TRUE (nameEditor().hasKeyboardFocus (false));
}

// On a shared computer the next player must not log in as the last one; the guest's password
// is no secret and stays for anyone.
TEST_F (AccountScreens, ALogOutEmptiesThePasswordButKeepsTheName)
{
    // Read before any log-in overwrites the box, since the guest's digits are not fixed and the
    // test needs them later.
    const auto guestPassword = passwordEditor().getText();

    struct Case
    {
        juce::String name, password, passwordAfter;
    };

    // The named player comes first, so the guest's round starts from an emptied password box and
    // has to enter the digits again. The same log-out then leads to opposite results, which shows
    // that the name decides whether the password stays.
    for (const auto& c : { Case{ "Bea", "seashells", "" }, Case{ "Anonymous", guestPassword, guestPassword } })
    {
        server.reply ("LogIn.php", "succes");
        logInWith (c.name.toStdString(), c.password.toStdString());
        ASSERT_TRUE (PumpUntil ([&] { return main->userScreen.isVisible(); }));

        ClickAt (*ButtonWithText (main->userScreen, "Log Out"), { 10, 10 });
        ASSERT_TRUE (main->startScreen.isVisible());
        EXPECT_EQ (nameEditor().getText(), c.name);
        EXPECT_EQ (passwordEditor().getText(), c.passwordAfter) << c.name;
    }
}

} // namespace prismara
