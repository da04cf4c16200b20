/*
 * Plays guess games against the game's own window and a scripted server, then checks what the
 * player sees and which form fields went out. A test scripts the reply for a server page, presses
 * or calls something on the screen, and pumps the message loop until a label, picture or request
 * count shows that the reply was handled. A Tri has to be loaded through startGuessAnswering
 * before an answer, hint or give-up request can leave the screen. Time is the fixture's own
 * variable, so elapsed seconds are set by assignment and not by waiting. Parameterised fixtures
 * run the same steps over tables of server replies, and the tables spell out how the text of a
 * reply is read.
 */
#include <gtest/gtest.h>

#include "GameWindow.h"
#include "Communication/ServerProtocol.h"
#include "MessageLoop.h"
#include "ScopedBaseURL.h"
#include "ScreenSupport/ShowText.h"
#include "ScriptedServer.h"
#include "SeenText.h"
#include "UserInput.h"

namespace prismara
{

namespace
{
using Form = std::vector<std::pair<std::string, std::string>>;

// One triangle over the whole area, coloured (10, 20, 30).
const std::string oneTriangle{ "[1,[0.5,0,1,1,0,1,10,20,30]]" };

// A moment well after the epoch at which the tests' clock starts.
constexpr juce::int64 startMs = 1700000000000LL;
} // namespace

/** The game's content logged in as Ann, with the guess screen's clock in the test's hand and
    handles on the screen's controls as a player sees them. */
class GuessScreenTest : public GameWindow
{
protected:
    // The lambda captures the fixture and reads now afresh at each call, so a test moves the
    // screen's time by assigning to now. The name given at login is the one that comes back as the
    // "username" field of the requests.
    GuessScreenTest()
    {
        screen().setClock ([this] { return now; });
        main->LoginSucceededForUsername ("Ann");
    }

    // The controls are looked up anew on each call, by type and position or by button text. A
    // control of the same type added ahead of one of these shifts the index and hands the tests
    // the wrong control.
    GuessScreen& screen() { return main->guessScreen; }
    GuesserComponent& viewer() { return *ChildrenOfType<GuesserComponent> (screen())[0]; }
    juce::TextEditor& answerEditor() { return *ChildrenOfType<juce::TextEditor> (screen())[0]; }
    juce::Label& resultLabel() { return *ChildrenOfType<juce::Label> (screen())[0]; }
    juce::Button& sendAnswerButton() { return *ButtonWithText (screen(), "Send Answer"); }
    juce::Button& giveUpButton() { return *ButtonWithText (screen(), "Give Up"); }
    juce::Button& hintButton() { return *ButtonWithText (screen(), "Hint"); }
    GuessProgress& progress() { return *ChildrenOfType<GuessProgress> (screen())[0]; }
    // Index 2 and not 1: the lookup by type finds the result label first and one more label before
    // the hint's.
    juce::Label& hintLabel() { return *ChildrenOfType<juce::Label> (screen())[2]; }
    SubjectReveal& reveal() { return *ChildrenOfType<SubjectReveal> (screen())[0]; }

    /** Opens the guess screen from the user screen, the server answering the Tri request with
        the given text, and waits until the reply is handled. */
    void startGuessAnswering (const std::string& reply)
    {
        // The reply is scripted before the guess starts, so that it is in place when the request
        // arrives.
        server.reply ("GetSomethingToGuess.php", reply);
        main->StartNewGuess();
        // The waiting text can be checked here because reply handlers run on this thread, and
        // nothing has pumped the message loop since the guess started.
        EXPECT_EQ (resultLabel().getText(), "Downloading Creation");
        EXPECT_EQ (TextColour (resultLabel()), juce::Colours::orange);
        // Orange stands for waiting; a Tri that loads turns the label black and a refusal or bad
        // data turns it red. Watching the colour therefore works for whatever text a reply leads
        // to. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE (PumpUntil ([&] { return TextColour (resultLabel()) != juce::Colours::orange; }));
    }

    /** Waits until the verdict for the answer just sent has been handled: it either changes the
        label or, when correct, brings up the well-done picture. */
    void awaitVerdict (bool wellDoneWasVisible)
    {
        // A correct verdict leaves the label at "Checking answer..", so the label alone would
        // never end this wait. If the picture was already up before the answer, its being visible
        // proves nothing and is ignored; a second correct verdict would then time out, so a test
        // that solves several Tris hides the picture in between.
        ASSERT_TRUE (PumpUntil (
            [&]
            {
                return resultLabel().getText() != "Checking answer.." ||
                       (main->welldoneScreen.isVisible() && ! wellDoneWasVisible);
            }));
    }

    /** Presses "Hint", the server answering with the given text, and waits until it is handled. */
    RecordedRequest takeHint (const std::string& reply)
    {
        server.reply ("GetHint.php", reply);
        const auto before = server.requestsFor ("GetHint.php").size();
        // A marker that no scripted hint contains. Without it, a reply with the same text as the
        // hint already on show could not be told from no reply.
        hintLabel().setText ("waiting", juce::dontSendNotification);
        ClickAt (hintButton(), { 10, 10 });
        EXPECT_TRUE (PumpUntil ([&] { return hintLabel().getText() != "waiting"; }));
        const auto sent = server.requestsFor ("GetHint.php");
        EXPECT_EQ (sent.size(), before + 1);
        // EXPECT does not stop the function, so an empty list has to be caught here before back()
        // is called on it.
        return sent.empty() ? RecordedRequest{} : sent.back();
    }

    /** Types the text, sends it, waits for the verdict and returns the request as the server saw it. */
    RecordedRequest answer (const juce::String& text, const std::string& verdict)
    {
        server.reply ("TakeAGuess.php", verdict);
        const auto before = server.requestsFor ("TakeAGuess.php").size();
        // Read before the answer goes out, because awaitVerdict needs to know whether a picture
        // seen later is new.
        const auto wellDoneWasVisible = main->welldoneScreen.isVisible();
        answerEditor().setText (text);
        // Calls the screen directly, so this helper depends neither on the button nor on the
        // keyboard focus; other tests cover those two ways. The text must not be blank and a Tri
        // must be on show, or the "Checking answer.." check below fails.
        screen().checkAnswer();
        EXPECT_EQ (resultLabel().getText(), "Checking answer..");
        awaitVerdict (wellDoneWasVisible);
        const auto sent = server.requestsFor ("TakeAGuess.php");
        EXPECT_EQ (sent.size(), before + 1);
        return sent.empty() ? RecordedRequest{} : sent.back();
    }

    /** Tries every way of sending the typed answer and checks that none reaches the server. */
    void expectNoAnswerGoesOut()
    {
        // The count is compared with its value at the start and not with zero, since some callers
        // have already sent answers for an earlier Tri.
        const auto before = server.requestsFor ("TakeAGuess.php").size();
        EXPECT_FALSE (sendAnswerButton().isEnabled());
        // A real word, so that a refusal to send comes from there being no Tri to answer and not
        // from a blank box.
        answerEditor().setText ("cat");
        screen().checkAnswer();
        ClickAt (sendAnswerButton(), { 10, 10 });
        answerEditor().grabKeyboardFocus();
        PressKey (*main, juce::KeyPress (juce::KeyPress::returnKey));
        // That nothing was sent can be seen only by waiting a while; a request let through by one
        // of the three ways above has this long to reach the server.
        PumpFor (300);
        EXPECT_EQ (server.requestsFor ("TakeAGuess.php").size(), before);
    }

    juce::Time now{ startMs };
};

// Pins the layout by child index, since later children are painted over earlier ones. The column
// runs downwards without touching: the editor ends at 168 + 24 = 192 and the button starts at 196;
// the result label ends at 232 + 64 = 296 and "Give Up" starts at 304.
TEST_F (GuessScreenTest, ControlsStandInTheirPlacesWithTheirFirstTexts)
{
    auto& children = screen().getChildren();
    // Stops here on another count, because the checks below go by index.
    ASSERT_EQ (children.size(), 9);
    EXPECT_EQ (children[0], &viewer());
    EXPECT_EQ (children[1], &resultLabel());
    EXPECT_EQ (children[2], &answerEditor());
    EXPECT_EQ (children[3], &giveUpButton());
    EXPECT_EQ (children[4], &sendAnswerButton());
    EXPECT_EQ (children[5], &progress());
    EXPECT_EQ (children[6], &hintButton());
    EXPECT_EQ (children[7], &hintLabel());
    EXPECT_EQ (children[8], &reveal()) << "last, so that it lies over the others";

    EXPECT_EQ (viewer().getBounds(), juce::Rectangle<int> (48, 48, 640, 480));
    EXPECT_EQ (answerEditor().getBounds(), juce::Rectangle<int> (763, 168, 150, 24));
    EXPECT_EQ (sendAnswerButton().getBounds(), juce::Rectangle<int> (763, 196, 150, 24));
    EXPECT_EQ (resultLabel().getBounds(), juce::Rectangle<int> (763, 232, 240, 64)) << "room for a long refusal";
    EXPECT_EQ (giveUpButton().getBounds(), juce::Rectangle<int> (763, 304, 150, 24));
    EXPECT_EQ (progress().getBounds(), juce::Rectangle<int> (763, 120, 150, 40)) << "two lines";
    EXPECT_EQ (hintButton().getBounds(), juce::Rectangle<int> (763, 340, 150, 24));
    EXPECT_EQ (hintLabel().getBounds(), juce::Rectangle<int> (763, 368, 240, 64));
    // The reveal covers the whole screen and so overlaps the other children by design. That is why
    // the pairwise check below ends before index 8.
    EXPECT_EQ (reveal().getBounds(), screen().getLocalBounds());
    EXPECT_FALSE (reveal().isVisible());

    // The controls of the column, and the viewer, lie apart.
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            EXPECT_FALSE (children[i]->getBounds().intersects (children[j]->getBounds())) << i << " and " << j;

    EXPECT_EQ (answerEditor().getText(), "Answer");
    EXPECT_FALSE (answerEditor().isMultiLine());
    // A zero password character means the text is shown as typed and not masked.
    EXPECT_EQ (answerEditor().getPasswordCharacter(), (juce::juce_wchar)0);
    EXPECT_EQ (resultLabel().getText(), "Result");
    EXPECT_TRUE (server.requestsFor ("GetSomethingToGuess.php").empty()) << "nothing is asked before a guess starts";
}

TEST_F (GuessScreenTest, AnAnswerCarriesItsFieldsInOrder)
{
    // The reply is read by lines: the status word, the Tri's id, its maker and the triangle data.
    // Here 42 comes back as "tri" in the answer, and Bob appears in the label.
    startGuessAnswering ("succes\n42\nBob\n" + oneTriangle);
    EXPECT_EQ (resultLabel().getText(), "Created by Bob");
    EXPECT_EQ (TextColour (resultLabel()), juce::Colours::black);
    EXPECT_EQ (viewer().getLoadedTriangles().size(), 1u);
    const auto triRequest = server.requestsFor ("GetSomethingToGuess.php");
    ASSERT_EQ (triRequest.size(), 1u);
    EXPECT_TRUE (triRequest[0].form.empty());

    // 59.9 seconds, chosen because cutting gives 59 where rounding would give 60.
    now = now + juce::RelativeTime::milliseconds (59900);
    const auto sent = answer ("  Fire Truck ", "succes\n0");

    // Form is a vector of pairs, so this comparison covers the order of the fields as well as
    // their values. The spaces round the answer must arrive untouched, and "tries" counts the
    // wrong answers before this one, hence 0.
    EXPECT_EQ (sent.form, (Form{ { "username", "Ann" },
                                 { "answer", "  Fire Truck " },
                                 { "tri", "42" },
                                 { "timespent", "59" },
                                 { "hints", "0" },
                                 { "tries", "0" },
                                 { "close", "1" },
                                 { "points", "1" } }));
    EXPECT_EQ (resultLabel().getText(), "  Fire Truck  is incorrect");
    EXPECT_EQ (TextColour (resultLabel()), juce::Colours::black);
    EXPECT_EQ (answerEditor().getText(), "  Fire Truck ") << "the editor keeps the answer for correcting";
}

struct TimeCase
{
    const char* name;
    juce::int64 nowMs; // the clock's reading when the answer is sent; the Tri was shown at startMs
    std::string timespent;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. It makes a failure name the case instead of dumping the struct's bytes.
void PrintTo (const TimeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TimeSpent : public GuessScreenTest, public ::testing::WithParamInterface<TimeCase>
{
};

// The elapsed time is the clock's reading at sending less its reading when the Tri was shown, cut
// towards zero to whole seconds and then held between the smallest and largest 32-bit int.
TEST_P (TimeSpent, IsWholeSecondsTruncatedAndKeptInTheIntRange)
{
    const auto& c = GetParam();
    startGuessAnswering ("succes\n3\nBob\n" + oneTriangle);

    now = juce::Time (c.nowMs);
    EXPECT_EQ (answer ("cat", "succes\n0").field ("timespent"), c.timespent);
}

// Kept as a 64-bit value because the cases multiply it by 1000 and by 4, which would overflow a
// 32-bit int.
constexpr juce::int64 intMaxSeconds = 2147483647LL;

// The set-back clock gives -1500 ms, which is -1 when cut towards zero; rounding down would give
// -2. Two cases stand on either side of the limit: 2147483647999 ms still gives 2147483647 s,
// while one millisecond more gives 2147483648 s and is held at 2147483647. The far cases are
// milliseconds since the epoch without startMs added, and still lie well outside the range.
INSTANTIATE_TEST_SUITE_P (
    GuessScreen, TimeSpent,
    ::testing::Values (TimeCase{ "AtOnce", startMs, "0" }, TimeCase{ "JustUnderASecond", startMs + 999, "0" },
                       TimeCase{ "JustUnderAMinute", startMs + 59900, "59" },
                       TimeCase{ "AMinute", startMs + 60000, "60" }, TimeCase{ "ClockSetBack", startMs - 1500, "-1" },
                       TimeCase{ "LastWholeSecondThatFits", startMs + intMaxSeconds * 1000 + 999, "2147483647" },
                       TimeCase{ "PastTheIntRange", startMs + intMaxSeconds * 1000 + 1000, "2147483647" },
                       TimeCase{ "FarPastTheIntRange", 4 * intMaxSeconds * 1000, "2147483647" },
                       TimeCase{ "ClockSetFarBack", -4 * intMaxSeconds * 1000, "-2147483648" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// Sends the same word by a click and by Return and compares the two whole forms. They can be equal
// only if "timespent" and "tries" agree too: the test's clock stands still, and the scripted
// verdict leaves the count of tries alone.
TEST_F (GuessScreenTest, ReturnInTheEditorSendsWhatTheButtonSends)
{
    startGuessAnswering ("succes\n9\nBob\n" + oneTriangle);
    server.reply ("TakeAGuess.php", "Closed"); // a verdict that counts no try, whenever it arrives
    answerEditor().setText ("cat");

    ClickAt (sendAnswerButton(), { 10, 10 });
    answerEditor().grabKeyboardFocus();
    // Return is delivered to whatever holds the keys, so without the focus the rest of the test
    // would say nothing about the editor.
    ASSERT_TRUE (answerEditor().hasKeyboardFocus (false));
    EXPECT_TRUE (PressKey (*main, juce::KeyPress (juce::KeyPress::returnKey)));

    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("TakeAGuess.php").size() == 2; }));
    // Two requests have arrived by now; the extra time would let a third one show up, for instance
    // if Return were handled twice.
    PumpFor (200);
    const auto sent = server.requestsFor ("TakeAGuess.php");
    ASSERT_EQ (sent.size(), 2u) << "one request for the click, one for Return";
    EXPECT_EQ (sent[0].form, sent[1].form);
    EXPECT_EQ (sent[1].field ("answer"), "cat");
}

// The count sent is the number of wrong verdicts so far for this Tri. Three wrong answers go out
// with 0, 1 and 2, the right one with 3, and the next Tri begins at 0 again.
TEST_F (GuessScreenTest, WrongTriesCountUpAndStartAgainWithTheNextTri)
{
    startGuessAnswering ("succes\n1\nBob\n" + oneTriangle);

    for (const auto* expected : { "0", "1", "2" })
        EXPECT_EQ (answer ("cat", "succes\n0").field ("tries"), expected);

    EXPECT_EQ (answer ("cow", "succes\n1").field ("tries"), "3");
    EXPECT_TRUE (main->welldoneScreen.isVisible());

    startGuessAnswering ("succes\n2\nCid\n" + oneTriangle);
    // The picture from the first solve is not hidden by this test. That does not disturb answer(),
    // because a wrong verdict changes the label and ends the wait either way.
    const auto sent = answer ("dog", "succes\n0");
    EXPECT_EQ (sent.field ("tries"), "0");
    EXPECT_EQ (sent.field ("tri"), "2");
}

/** How a Tri reply is shown, and whether it can be answered: a Tri that loads starts its
    counters and clock afresh; without one no answer goes out, not even one for the Tri before.
    Each case follows a Tri (id 5) that was answered wrong once and has been on show for 10 s. */
struct TriReplyCase
{
    const char* name;
    std::string reply;
    juce::String shown;
    juce::Colour colour;
    // The number of triangles the viewer holds afterwards; 0 for a reply that does not load, which
    // shows that the picture of the Tri before was taken away.
    size_t triangles;
    std::string triSent; // empty: no Tri on show, so no answer goes out
};

void PrintTo (const TriReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class TriReplies : public GuessScreenTest, public ::testing::WithParamInterface<TriReplyCase>
{
};

TEST_P (TriReplies, AreShownAndTakeAnswersOnlyWhenTheTriLoads)
{
    const auto& c = GetParam();
    // Sets up something to be carried over by mistake: one wrong try, one hint and ten seconds. A
    // counter that survived the change of Tri would show as "tries" 1, "hints" 1 or "timespent" 10
    // further down.
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);
    answer ("cat", "succes\n0");
    takeHint ("succes\n1\n_ _ _");
    main->ToUserScreen();
    now = now + juce::RelativeTime::seconds (10);

    startGuessAnswering (c.reply);

    EXPECT_EQ (resultLabel().getText(), c.shown);
    EXPECT_EQ (TextColour (resultLabel()), c.colour);
    EXPECT_EQ (viewer().getLoadedTriangles().size(), c.triangles);
    EXPECT_EQ (hintLabel().getText(), "") << "nothing of the Tri before stays";

    // Without a Tri the progress text must be empty and its clock stopped, and the id of Tri 5
    // must not be used for an answer although it loaded properly before.
    if (c.triSent.empty())
    {
        EXPECT_EQ (progress().getText(), "");
        EXPECT_FALSE (progress().isCounting());
        return expectNoAnswerGoesOut();
    }

    EXPECT_EQ (progress().getText(), "Tries: 0\nTime: 0:00");
    const auto sent = answer ("cat", "succes\n0");
    EXPECT_EQ (sent.field ("tri"), c.triSent);
    EXPECT_EQ (sent.field ("tries"), "0");
    EXPECT_EQ (sent.field ("hints"), "0");
    EXPECT_EQ (sent.field ("timespent"), "0");
}

// The cases fix how leniently a reply is read. The status must be exactly "succes" in small
// letters; otherwise the whole reply is shown as a refusal. The id is read as a number with blanks
// and trailing letters passed over, so " 43x" gives 43, and -1 goes out as the unsigned 32-bit
// value 4294967295. The maker's name keeps its spaces. The data is the fourth line alone: a JSON
// array broken over two lines fails to parse, while lines after a complete one do no harm.
INSTANTIATE_TEST_SUITE_P (
    GuessScreen, TriReplies,
    ::testing::Values (
        TriReplyCase{ "Shown", "succes\n42\nCid\n" + oneTriangle, "Created by Cid", juce::Colours::black, 1, "42" },
        TriReplyCase{ "FieldsReadUntrimmed", "succes\n 43x\n Cid \n" + oneTriangle, "Created by  Cid ",
                      juce::Colours::black, 1, "43" },
        TriReplyCase{ "LinesAfterTheDataIgnored", "succes\n44\nCid\n" + oneTriangle + "\n[2]\n", "Created by Cid",
                      juce::Colours::black, 1, "44" },
        TriReplyCase{ "NegativeIdSentUnsigned", "succes\n-1\nCid\n" + oneTriangle, "Created by Cid",
                      juce::Colours::black, 1, "4294967295" },
        TriReplyCase{ "DataNotJson", "succes\n7\nCid\nnot json", "Error parsing data", juce::Colours::red, 0, "" },
        TriReplyCase{ "DataOnTwoLines", "succes\n7\nCid\n[1,\n[0.5,0,1,1,0,1,10,20,30]]", "Error parsing data",
                      juce::Colours::red, 0, "" },
        TriReplyCase{ "DataTooOld", "succes\n8\nCid\n[2]", "Data is too old to load", juce::Colours::red, 0, "" },
        TriReplyCase{ "SuccesAlone", "succes", "Error parsing data", juce::Colours::red, 0, "" },
        TriReplyCase{ "CapitalSuccesRefused", "Succes\n42\nCid\n" + oneTriangle, "Succes\n42\nCid\n" + oneTriangle,
                      juce::Colours::red, 0, "" },
        TriReplyCase{ "EverySeen", "You have seen every Tri there is, why not make one?",
                      "You have seen every Tri there is, why not make one?", juce::Colours::red, 0, "" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The well-done picture says what the solve earned, as the server counted it; a solve that
// earned nothing, or a server that does not say, shows no points line.
TEST_F (GuessScreenTest, TheWellDonePictureShowsThePointsTheSolveEarned)
{
    // The points are the fourth line of the verdict: 57 gives "+57 points", 1 takes the singular,
    // and both 0 and a missing line leave the note empty.
    const std::vector<std::pair<std::string, juce::String>> cases{ { "succes\n1\n0\n57", "+57 points" },
                                                                   { "succes\n1\n0\n1", "+1 point" },
                                                                   { "succes\n1\n0\n0", "" },
                                                                   { "succes\n1", "" } };
    int triId = 1;
    for (const auto& [reply, shown] : cases)
    {
        startGuessAnswering ("succes\n" + std::to_string (triId++) + "\nBob\n" + oneTriangle);
        EXPECT_EQ (answer ("cat", reply).field ("points"), "1") << "the game asks for the points";
        ASSERT_TRUE (main->welldoneScreen.isVisible()) << reply;
        EXPECT_EQ (main->welldoneScreen.getNote(), shown) << reply;
        // Hidden so that the next round's picture counts as new; awaitVerdict ignores one that was
        // already visible when the answer was sent.
        main->welldoneScreen.setVisible (false);
    }
}

/** How a verdict is shown. Each case answers "cat" to a freshly shown Tri. */
struct VerdictCase
{
    const char* name;
    std::string reply;
    bool correct;
    juce::String shown; // when not correct
    juce::Colour colour;
    // The "tries" field of the answer sent after this verdict: "1" if the verdict counted as a
    // wrong try, "0" if it was a refusal. Left empty for correct verdicts, after which no answer
    // can go out.
    std::string triesAfter;
};

void PrintTo (const VerdictCase& c, std::ostream* os)
{
    *os << c.name;
}

class Verdicts : public GuessScreenTest, public ::testing::WithParamInterface<VerdictCase>
{
};

// A correct verdict swaps the guess screen for the user screen with the picture, and leaves the
// result label as it was while waiting. Other verdicts keep the guess screen open and write to the
// label.
TEST_P (Verdicts, AreShownOrEndTheGuess)
{
    const auto& c = GetParam();
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);

    answer ("cat", c.reply);

    EXPECT_EQ (main->welldoneScreen.isVisible(), c.correct);
    EXPECT_EQ (main->userScreen.isVisible(), c.correct);
    EXPECT_EQ (screen().isVisible(), ! c.correct);
    EXPECT_EQ (resultLabel().getText(), c.correct ? juce::String ("Checking answer..") : c.shown);
    EXPECT_EQ (TextColour (resultLabel()), c.correct ? juce::Colours::orange : c.colour);

    if (c.correct)
        return expectNoAnswerGoesOut(); // the Tri is solved

    // Sent to read the count from the request; "Closed" is a refusal and adds nothing to it.
    EXPECT_EQ (answer ("cat", "Closed").field ("tries"), c.triesAfter);
}

// The second line is read as a number: -7 from " -7 points" is not zero and so is correct, while
// "yes" or a missing line reads as zero and counts as a wrong try. The third line tells close from
// plain wrong, and has no effect once the second says correct. A reply that does not begin with
// the exact word "succes", an empty one included, is shown in red as it stands and costs no try.
INSTANTIATE_TEST_SUITE_P (
    GuessScreen, Verdicts,
    ::testing::Values (
        VerdictCase{ "Correct", "succes\n1", true, {}, {}, {} },
        VerdictCase{ "AnyNonZeroIsCorrect", "succes\n -7 points", true, {}, {}, {} },
        VerdictCase{ "Incorrect", "succes\n0", false, "cat is incorrect", juce::Colours::black, "1" },
        VerdictCase{ "Close", "succes\n0\n1", false, "cat is close!", juce::Colours::orange, "1" },
        VerdictCase{ "NotClose", "succes\n0\n0", false, "cat is incorrect", juce::Colours::black, "1" },
        VerdictCase{ "CorrectIsNeverClose", "succes\n1\n1", true, {}, {}, {} },
        VerdictCase{ "NotANumberIsIncorrect", "succes\nyes", false, "cat is incorrect", juce::Colours::black, "1" },
        VerdictCase{ "SuccesAloneIsIncorrect", "succes", false, "cat is incorrect", juce::Colours::black, "1" },
        VerdictCase{ "CapitalSuccesRefused", "Succes\n1", false, "Succes\n1", juce::Colours::red, "0" },
        VerdictCase{ "Refusal", "Unknown Tri", false, "Unknown Tri", juce::Colours::red, "0" },
        VerdictCase{ "EmptyReply", "", false, "", juce::Colours::red, "0" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The answer is taken from the editor twice: once for the request when the button is pressed, and
// again for the label when the verdict is handled. Typing in between makes the two differ, here
// "cat" sent and "cats" shown.
TEST_F (GuessScreenTest, IncorrectNamesTheTextInTheEditorWhenTheVerdictArrives)
{
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);
    server.reply ("TakeAGuess.php", "succes\n0");
    answerEditor().setText ("cat");
    ClickAt (sendAnswerButton(), { 10, 10 });
    answerEditor().setText ("cats"); // before the verdict is handled: handlers run on this thread

    awaitVerdict (false);
    EXPECT_EQ (server.requestsFor ("TakeAGuess.php")[0].field ("answer"), "cat");
    EXPECT_EQ (resultLabel().getText(), "cats is incorrect");
}

TEST_F (GuessScreenTest, NoAnswerGoesOutWhileATriIsOnItsWay)
{
    server.replyWith ("GetSomethingToGuess.php",
                      [] (const RecordedRequest&)
                      {
                          // Twice as long as the 300 ms that expectNoAnswerGoesOut waits, so the
                          // Tri is still on its way while those checks run.
                          juce::Thread::sleep (600);
                          return std::string ("succes\n6\nBob\n") + oneTriangle;
                      });
    main->StartNewGuess();
    expectNoAnswerGoesOut();

    // Waits for the text and not for a colour, since the reply has been pending throughout the
    // checks above.
    ASSERT_TRUE (PumpUntil ([&] { return resultLabel().getText() == "Created by Bob"; }));
    EXPECT_TRUE (sendAnswerButton().isEnabled());

    // Nor while the next one is on its way: the Tri before it was solved or given up.
    screen().loadQuestion();
    expectNoAnswerGoesOut();
}

// Neither trimming nor encoding may alter an answer. "Answer", the text the box has at first, is
// sent like another word, and blanks, tabs and the two UTF-8 bytes of the accented letter arrive
// byte for byte.
TEST_F (GuessScreenTest, AnswersGoOutAsTyped)
{
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);

    struct Case
    {
        juce::String typed;
        std::string sent;
    };

    for (const auto& c : { Case{ "Answer", "Answer" }, Case{ " a", " a" },
                           Case{ juce::String::fromUTF8 ("\t Zo\xc3\xab \t"), "\t Zo\xc3\xab \t" } })
    {
        const auto sent = answer (c.typed, "succes\n0");
        EXPECT_EQ (sent.field ("answer"), c.sent);
        EXPECT_EQ (sent.field ("tri"), "5");
    }
}

// Has an answer and a give-up request under way together. The verdict is handled first and solves
// the Tri, so the word that arrives afterwards must neither be revealed nor change the screen.
TEST_F (GuessScreenTest, ACorrectVerdictOnItsWayWhenThePlayerGivesUpStandsAndNoWordIsShown)
{
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);
    server.reply ("TakeAGuess.php", "succes\n1");
    server.reply ("GiveUp.php", "succes\nlighthouse");
    answerEditor().setText ("cat");
    ClickAt (sendAnswerButton(), { 10, 10 });
    ClickAt (giveUpButton(), { 10, 10 }); // before the verdict: handlers run on this thread

    EXPECT_TRUE (screen().isVisible()) << "waits for the word";
    EXPECT_EQ (resultLabel().getText(), "Giving up..");

    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("GiveUp.php").size() == 1; }));
    ASSERT_TRUE (PumpUntil ([&] { return main->welldoneScreen.isVisible(); }));
    EXPECT_TRUE (main->userScreen.isVisible());
    // Without this wait the checks below could pass merely because the second reply had not been
    // handled yet.
    PumpFor (300); // the give-up's reply, handled after the verdict's
    EXPECT_FALSE (reveal().isVisible());
    EXPECT_TRUE (main->userScreen.isVisible());
    EXPECT_EQ (server.requestsFor ("TakeAGuess.php").size(), 1u);
}

/** How giving up ends: the word is shown until a key, a click or a few seconds, then the user
    screen comes back. A refusal stays, with why, and the player may answer on or leave with a
    second press, which asks nothing. */
struct GiveUpCase
{
    const char* name;
    std::string reply;
    juce::String shown;                           // empty: no word is shown
    // Takes the base fixture because GivingUp is declared further down. The table casts back to
    // GivingUp, which holds because these cases are run with that fixture alone.
    std::function<void (GuessScreenTest&)> leave; // what the player does, if anything, while it is shown
};

void PrintTo (const GiveUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class GivingUp : public GuessScreenTest, public ::testing::WithParamInterface<GiveUpCase>
{
public:
    // Public, unlike the base fixture's members, so that the lambdas in the table below can call
    // it from outside the class.
    void pressAKey() { PressKey (*main, juce::KeyPress ('x', {}, 'x')); }
    // The point (300, 300) lies within the viewer, which spans 48 to 688 across and 48 to 528
    // down. The reveal covers that spot while it is visible.
    void clickTheViewer() { ClickAt (screen(), { 300, 300 }); }
};

// The first press freezes the guess: the clock stops and answers are held back until the server
// replies. After that the test splits on whether the case expects a word or a refusal.
TEST_P (GivingUp, ShowsTheWordThenGoesBack)
{
    const auto& c = GetParam();
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);
    server.reply ("GiveUp.php", c.reply);

    ClickAt (giveUpButton(), { 10, 10 });
    EXPECT_FALSE (progress().isCounting());
    EXPECT_FALSE (sendAnswerButton().isEnabled());
    ClickAt (giveUpButton(), { 10, 10 }); // a second click while the word is on its way does nothing

    // A word brings up the reveal and a refusal turns the label red, so either sign means that the
    // reply was handled.
    ASSERT_TRUE (PumpUntil ([&] { return reveal().isVisible() || TextColour (resultLabel()) == juce::Colours::red; }));
    const auto sent = server.requestsFor ("GiveUp.php");
    // Two presses, one request: the second came while the first was still unanswered.
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].form, (Form{ { "username", "Ann" }, { "tri", "5" } }));

    if (c.shown.isEmpty())
    {
        EXPECT_FALSE (reveal().isVisible());
        EXPECT_TRUE (screen().isVisible());
        EXPECT_EQ (resultLabel().getText(), juce::String (c.reply));
        EXPECT_EQ (TextColour (resultLabel()), juce::Colours::red);
        EXPECT_TRUE (ShowsWholeText (resultLabel()));
        EXPECT_TRUE (sendAnswerButton().isEnabled()) << "the Tri is still on show";
        EXPECT_TRUE (answerEditor().hasKeyboardFocus (false));

        // After a refusal the button changes its effect: it leaves for the user screen without
        // asking the server again, so a player whom the server refuses is not stuck here.
        ClickAt (giveUpButton(), { 10, 10 });
        EXPECT_TRUE (main->userScreen.isVisible());
        PumpFor (300);
        EXPECT_EQ (server.requestsFor ("GiveUp.php").size(), 1u) << "the second press asks nothing";
        return;
    }

    EXPECT_EQ (reveal().getText(), c.shown);
    EXPECT_TRUE (screen().isVisible());
    EXPECT_FALSE (main->userScreen.isVisible());

    if (c.leave)
    {
        c.leave (*this);
        EXPECT_TRUE (main->userScreen.isVisible()) << "at once, before the word's time is up";
    }
    else
    {
        // With no key or click the screen has to leave by its own timer. Three times the showing
        // time leaves room for a slow machine without hiding a timer that never fires.
        ASSERT_TRUE (PumpUntil ([&] { return main->userScreen.isVisible(); }, 3 * SubjectReveal::shownMs));
    }

    EXPECT_FALSE (screen().isVisible());
    EXPECT_FALSE (reveal().isVisible());
    // Giving up is neither a solve nor an answer, so there is no picture and no request for a
    // verdict.
    EXPECT_FALSE (main->welldoneScreen.isVisible());
    EXPECT_TRUE (server.requestsFor ("TakeAGuess.php").empty());
}

// A failed connection takes the same path as a server's refusal, since its text does not begin
// with "succes" either. An empty shown text marks these two cases, and an empty leave means
// waiting for the timer.
INSTANTIATE_TEST_SUITE_P (
    GuessScreen, GivingUp,
    ::testing::Values (GiveUpCase{ "UntilAKey", "succes\nlighthouse", "It was: lighthouse",
                                   [] (GuessScreenTest& t) { static_cast<GivingUp&> (t).pressAKey(); } },
                       GiveUpCase{ "UntilAClick", "succes\nice cream", "It was: ice cream",
                                   [] (GuessScreenTest& t) { static_cast<GivingUp&> (t).clickTheViewer(); } },
                       GiveUpCase{ "ForAMoment", "succes\nlighthouse", "It was: lighthouse", {} },
                       GiveUpCase{ "Refused", "Too many answers from your network, try again later", {}, {} },
                       GiveUpCase{ "NoConnection", "Failed to connect, status code = 0", {}, {} }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (GuessScreenTest, WithoutATriOnShowGiveUpGoesBackAtOnceAndHintAsksNothing)
{
    startGuessAnswering ("You have seen every Tri there is, why not make one?");
    EXPECT_FALSE (hintButton().isEnabled());
    // Called directly because the button is disabled: the method itself has to refuse too, for
    // callers that do not go through the button.
    screen().takeHint();
    ClickAt (giveUpButton(), { 10, 10 });

    EXPECT_TRUE (main->userScreen.isVisible());
    PumpFor (300);
    EXPECT_TRUE (server.requestsFor ("GiveUp.php").empty());
    EXPECT_TRUE (server.requestsFor ("GetHint.php").empty());
}

// A hint reply holds the status, the number of hints the server has counted, and the text to show.
// That number replaces the screen's own and travels as "hints" with later answers until the Tri
// changes.
TEST_F (GuessScreenTest, HintsAreShownAndTheServersCountGoesWithEachAnswer)
{
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);
    EXPECT_EQ (hintLabel().getText(), "");

    const auto first = takeHint ("succes\n1\n_ _ _   _ _ _ _ _");
    EXPECT_EQ (first.form, (Form{ { "username", "Ann" }, { "tri", "5" } }));
    EXPECT_EQ (hintLabel().getText(), "_ _ _   _ _ _ _ _");
    EXPECT_EQ (TextColour (hintLabel()), juce::Colours::black);
    EXPECT_TRUE (ShowsWholeText (hintLabel()));
    EXPECT_EQ (answer ("cat", "succes\n0").field ("hints"), "1");

    // The server's count is sent, whatever this screen asked for.
    takeHint ("succes\n3\ni _ _   _ _ _ _ _");
    // The second hint asked for here comes back with count 3. The next answer must therefore carry
    // 3, where a screen that counted its own presses would send 2.
    EXPECT_EQ (hintLabel().getText(), "i _ _   _ _ _ _ _");
    EXPECT_EQ (answer ("cat", "succes\n0").field ("hints"), "3");

    takeHint ("You made this Tri, so there are no hints for you");
    EXPECT_EQ (hintLabel().getText(), "You made this Tri, so there are no hints for you");
    EXPECT_EQ (TextColour (hintLabel()), juce::Colours::red);
    EXPECT_TRUE (ShowsWholeText (hintLabel()));
    EXPECT_EQ (answer ("cat", "succes\n0").field ("hints"), "3") << "a refusal keeps the count";

    // A long subject's blanks fit the label.
    takeHint ("succes\n4\ns _ _ _ _ _ _ _ _ _ _   _ _ _ _ _ _ _ _ _ _");
    // Room is needed for long subjects because each hidden letter takes up a blank and a space.
    EXPECT_TRUE (ShowsWholeText (hintLabel()));

    main->ToUserScreen();
    startGuessAnswering ("succes\n6\nCid\n" + oneTriangle);
    EXPECT_EQ (hintLabel().getText(), "") << "the next Tri starts without hints";
    EXPECT_EQ (answer ("cat", "succes\n0").field ("hints"), "0");
}

// The progress clock follows the Tri on show: stopped before the first one, running from loading,
// and stopped again by a solve or by leaving for the user screen.
TEST_F (GuessScreenTest, TriesAndTimeAreShownAndTheClockRunsOnlyWhileATriIsOnShow)
{
    EXPECT_FALSE (progress().isCounting());
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);
    EXPECT_TRUE (progress().isCounting());
    EXPECT_EQ (progress().getText(), "Tries: 0\nTime: 0:00");
    EXPECT_TRUE (ShowsWholeText (progress()));

    now = now + juce::RelativeTime::seconds (65);
    // Moving now triggers nothing by itself; the display has to refresh on its own while the
    // messages are pumped, and 65 seconds must then read 1:05.
    ASSERT_TRUE (PumpUntil ([&] { return progress().getText() == "Tries: 0\nTime: 1:05"; }, 3000));

    answer ("cat", "succes\n0");
    EXPECT_EQ (progress().getText(), "Tries: 1\nTime: 1:05");
    // A close answer is still a wrong try and raises the count as a plain wrong one does.
    answer ("cats", "succes\n0\n1");
    EXPECT_EQ (progress().getText(), "Tries: 2\nTime: 1:05");

    answer ("cow", "succes\n1");
    EXPECT_FALSE (progress().isCounting()) << "solved";

    startGuessAnswering ("succes\n6\nCid\n" + oneTriangle);
    EXPECT_EQ (progress().getText(), "Tries: 0\nTime: 0:00");
    EXPECT_TRUE (progress().isCounting());
    main->ToUserScreen();
    EXPECT_FALSE (progress().isCounting()) << "left";
}

// Tests the formatting alone through the static Text function, so it needs no window, server or
// clock.
TEST (GuessProgressText, CountsMinutesAndHours)
{
    struct Case
    {
        int tries, seconds;
        juce::String shown;
    };

    // Hours appear from 3600 seconds on, and the minutes are padded to two digits only then: 3599
    // gives 59:59 and 3600 gives 1:00:00. 36061 is 10 hours, 1 minute and 1 second. A negative
    // time, as from a clock set back, is shown as 0:00, although the request reports it as
    // negative.
    for (const auto& c : { Case{ 0, 0, "Tries: 0\nTime: 0:00" }, Case{ 1, 9, "Tries: 1\nTime: 0:09" },
                           Case{ 2, 59, "Tries: 2\nTime: 0:59" }, Case{ 3, 60, "Tries: 3\nTime: 1:00" },
                           Case{ 12, 3599, "Tries: 12\nTime: 59:59" }, Case{ 0, 3600, "Tries: 0\nTime: 1:00:00" },
                           Case{ 0, 36061, "Tries: 0\nTime: 10:01:01" }, Case{ 0, -5, "Tries: 0\nTime: 0:00" } })
        EXPECT_EQ (GuessProgress::Text (c.tries, c.seconds), c.shown) << c.seconds;
}

TEST_F (GuessScreenTest, AVerdictOnALongAnswerStaysWhole)
{
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);

    for (const auto& [reply, verdict] : { std::pair<std::string, juce::String>{ "succes\n0", " is incorrect" },
                                          std::pair<std::string, juce::String>{ "succes\n0\n1", " is close!" } })
    {
        // From an answer that fits easily to 200 characters without a space, where wrapping
        // between words cannot help.
        for (const auto& typed :
             juce::StringArray{ "cat", "orange flower with petals", "an orange flower with many petals in a vase",
                                juce::String::repeatedString ("x", 200) })
        {
            answer (typed, reply);
            const auto shown = resultLabel().getText();
            EXPECT_TRUE (shown.endsWith (verdict)) << shown;
            // Shortening must leave at least the first twelve characters, so that players can
            // recognise their answer. For "cat" the substring is simply the whole word.
            EXPECT_TRUE (shown.startsWith (typed.substring (0, 12))) << shown;
            EXPECT_TRUE (ShowsWholeText (resultLabel())) << shown;
        }

        // Short answers come back whole; only a long one is shortened, never the verdict.
        answer ("a rose", reply);
        EXPECT_EQ (resultLabel().getText(), "a rose" + verdict);
    }
}

TEST_F (GuessScreenTest, AServerTextIsCutBeforeItIsShown)
{
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);
    // 1 << 20 is 1048576 characters, far more than a label could show, and without a space or line
    // break.
    const std::string flood (1 << 20, 'w');

    answer ("cat", flood);

    const auto shown = resultLabel().getText();
    // An upper limit and not an exact length, so the test leaves open how the cut is made; it
    // requires the start of the text to survive. The text lacks the status word, which is why it
    // appears in red as a refusal.
    EXPECT_LE (shown.length(), maxShownCharacters);
    EXPECT_TRUE (shown.startsWith ("wwww"));
    EXPECT_EQ (TextColour (resultLabel()), juce::Colours::red);
}

TEST_F (GuessScreenTest, AClickIntoTheBoxAndTypingReplaceItsWordAndEachVerdictSelectsTheAnswer)
{
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);
    // A Tri on show gives the box the keys; a click into it then still keeps its word selected.
    EXPECT_TRUE (answerEditor().hasKeyboardFocus (false));

    const auto type = [&] (const juce::String& text)
    {
        // Each letter goes in as a key press of its own, to whatever has the keyboard focus.
        // Unlike setText, this shows whether the text in the box was selected and gets replaced.
        for (auto c : text)
            PressKey (*main, juce::KeyPress (c, {}, c));
    };

    server.reply ("TakeAGuess.php", "succes\n0");
    ClickAt (answerEditor(), { 40, 12 });
    type ("cat");
    EXPECT_EQ (answerEditor().getText(), "cat") << "not typed into the word \"Answer\"";

    PressKey (*main, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (PumpUntil ([&] { return resultLabel().getText() == "cat is incorrect"; }));

    // Typed without a click or clearing in between. Had the verdict left the old answer
    // unselected, the box would now hold both words together.
    type ("dog");
    EXPECT_EQ (answerEditor().getText(), "dog") << "the next guess replaces the last";
    EXPECT_EQ (server.requestsFor ("TakeAGuess.php").at (0).field ("answer"), "cat");
}

} // namespace prismara

namespace prismara
{

// The next Tri, here another of the same subject, must not be answered by a Return on the word
// that solved the last one.
TEST_F (GuessScreenTest, EveryTriOnShowStartsWithAnEmptyAnswerBox)
{
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);
    answer ("lighthouse", "succes\n1");
    ASSERT_TRUE (main->welldoneScreen.isVisible());
    // Puts the picture out of the way as a player would before going on to the next Tri.
    main->welldoneScreen.setVisible (false);

    main->StartNewGuess();
    EXPECT_EQ (answerEditor().getText(), "") << "while the next Tri is on its way";
    server.reply ("GetSomethingToGuess.php", "succes\n6\nCid\n" + oneTriangle);
    ASSERT_TRUE (PumpUntil ([&] { return resultLabel().getText() == "Created by Cid"; }));
    EXPECT_EQ (answerEditor().getText(), "");
    EXPECT_TRUE (answerEditor().hasKeyboardFocus (false));

    // The box has the keys, so this Return does reach it; it sends nothing because the box is
    // empty.
    PressKey (*main, juce::KeyPress (juce::KeyPress::returnKey));
    PumpFor (300);
    EXPECT_EQ (server.requestsFor ("TakeAGuess.php").size(), 1u) << "only the answer to the first Tri";
}

// A blank answer cannot be right; sent, it would cost a wrong try.
TEST_F (GuessScreenTest, ABlankAnswerIsNotSent)
{
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);

    // Tries the empty text and blanks made of spaces and tabs by all three ways of sending: the
    // method, the button and Return.
    for (const auto* blank : { "", " ", "   ", "\t \t" })
    {
        answerEditor().setText (blank);
        screen().checkAnswer();
        ClickAt (sendAnswerButton(), { 10, 10 });
        EXPECT_TRUE (answerEditor().hasKeyboardFocus (false)) << "the keys go back to the box";
        PressKey (*main, juce::KeyPress (juce::KeyPress::returnKey));
        PumpFor (200);

        EXPECT_TRUE (server.requestsFor ("TakeAGuess.php").empty()) << "'" << blank << "'";
        EXPECT_EQ (resultLabel().getText(), "Type your answer first");
        EXPECT_EQ (TextColour (resultLabel()), juce::Colours::orange);
        // Takes the part before the line break, which leaves the running time out of the
        // comparison.
        EXPECT_EQ (progress().getText().upToFirstOccurrenceOf ("\n", false, false), "Tries: 0");
    }

    // Shows that the blanks left no trace in the count that is sent, and that a real answer still
    // goes out after them.
    EXPECT_EQ (answer ("cat", "succes\n0").field ("tries"), "0") << "no try was counted";
}

/** What the player does before typing the next answer and pressing Return: whatever it is,
    the answer box has the keys afterwards, so the Return sends the answer and buys nothing. */
struct KeysCase
{
    const char* name;
    // Takes the base fixture because AnswerBoxKeys is declared later; the table casts back to it
    // to reach click().
    std::function<void (GuessScreenTest&)> act;
};

void PrintTo (const KeysCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnswerBoxKeys : public GuessScreenTest, public ::testing::WithParamInterface<KeysCase>
{
public:
    /** Clicks the button, the server answering its request with the reply, and waits until
        the reply is handled. */
    void click (const juce::String& buttonText, const std::string& script, const std::string& reply)
    {
        server.reply (script, reply);
        const auto before = server.requestsFor (script).size();
        ClickAt (*ButtonWithText (screen(), buttonText), { 10, 10 });
        // Waits for the request and then a fixed time for the reply. The buttons used here change
        // different controls, so there is no single sign on the screen to wait for.
        EXPECT_TRUE (PumpUntil ([&] { return server.requestsFor (script).size() > before; }));
        PumpFor (300);
    }
};

TEST_P (AnswerBoxKeys, AfterAHintAVerdictOrARefusedGiveUp)
{
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);
    // Gives "Send Answer" something to send in the verdict cases, and leaves an old word in the
    // box that the later typing has to replace.
    answerEditor().setText ("cat");
    GetParam().act (*this);

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // On a failure the message names the component that has the keys; the null check comes first
    // because nothing may be focused, and typeid on a null pointer's target would throw.
    EXPECT_TRUE (answerEditor().hasKeyboardFocus (false))
        << (focused != nullptr ? typeid (*focused).name() + (" " + focused->getName()) : "nobody") << " has the keys";
    // Both counts are taken after the action, so a hint or answer that belongs to it is not
    // mistaken for an effect of the Return below.
    const auto hints = server.requestsFor ("GetHint.php").size();
    const auto answers = server.requestsFor ("TakeAGuess.php").size();
    server.reply ("TakeAGuess.php", "succes\n0");
    for (auto c : juce::String ("dog"))
        PressKey (*main, juce::KeyPress (c, {}, c));
    PressKey (*main, juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("TakeAGuess.php").size() == answers + 1; }));
    // "dog" and not "catdog": the old word was selected and so replaced, after a hint or a refused
    // give-up as well as after a verdict.
    EXPECT_EQ (server.requestsFor ("TakeAGuess.php").back().field ("answer"), "dog");
    // A JUCE button that holds the focus is pressed by Return, so a Hint button that kept the keys
    // after a click would ask for another hint here.
    EXPECT_EQ (server.requestsFor ("GetHint.php").size(), hints) << "the Return bought no hint";
}

// Stands at namespace scope so that the capture-less lambdas in the table and the last test can
// share it.
const std::string limitRefusal{
    "You have used up your answers to this Tri for this hour, please try another Tri and come back to this one later"
};

INSTANTIATE_TEST_SUITE_P (
    GuessScreen, AnswerBoxKeys,
    ::testing::Values (
        KeysCase{ "AHint", [] (GuessScreenTest& t)
                  { static_cast<AnswerBoxKeys&> (t).click ("Hint", "GetHint.php", "succes\n1\n_ _ _"); } },
        KeysCase{ "ARefusedHint", [] (GuessScreenTest& t)
                  { static_cast<AnswerBoxKeys&> (t).click ("Hint", "GetHint.php", limitRefusal); } },
        KeysCase{ "AWrongVerdict", [] (GuessScreenTest& t)
                  { static_cast<AnswerBoxKeys&> (t).click ("Send Answer", "TakeAGuess.php", "succes\n0"); } },
        KeysCase{ "ARefusedAnswer", [] (GuessScreenTest& t)
                  { static_cast<AnswerBoxKeys&> (t).click ("Send Answer", "TakeAGuess.php", limitRefusal); } },
        KeysCase{ "ARefusedGiveUp", [] (GuessScreenTest& t)
                  { static_cast<AnswerBoxKeys&> (t).click ("Give Up", "GiveUp.php", limitRefusal); } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The server's longest refusals, the answer limits', stand whole where they are shown.
TEST_F (GuessScreenTest, TheAnswerLimitsRefusalsStandWhole)
{
    startGuessAnswering ("succes\n5\nBob\n" + oneTriangle);

    // Both refusals go through both labels, which are the same size, 240 by 64. The comparison
    // with the full text also shows that neither is long enough to be cut as an oversized server
    // text is.
    for (const std::string& refusal :
         { limitRefusal,
           std::string (
               "Players on your network have used up the answers to this Tri for this hour, please try another Tri and "
               "come back to this one later") })
    {
        answer ("cat", refusal);
        EXPECT_EQ (resultLabel().getText(), juce::String (refusal));
        EXPECT_TRUE (ShowsWholeText (resultLabel())) << refusal;

        takeHint (refusal);
        EXPECT_TRUE (ShowsWholeText (hintLabel())) << refusal;
    }
}

} // namespace prismara
