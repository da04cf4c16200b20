/*
 * Drives the Tri screen inside the whole game's main component, with a scripted server standing in
 * for the game's own, and checks what the player sees and which requests go out. A typical test
 * starts a Tri with a scripted subject reply, puts a picture into the editor, clicks a control,
 * and pumps the message loop until a label or a screen changes. Replies are handled on the test's
 * own thread, so whatever is checked before pumping is still the state before the reply. An orange
 * label means a request is under way; black, green or red tells how it ended. The fixtures share
 * the server, the list of opened addresses and the main component, and the derived ones add a
 * table of subject replies and the ways to bring in a picture.
 */
#include <gtest/gtest.h>

#include "App/MainComponent.h"
#include "Communication/ImageDownloader.h"
#include "Communication/ServerProtocol.h"
#include "Making/Node.h"
#include "MessageLoop.h"
#include "ScopedBaseURL.h"
#include "ScreenSupport/ShowText.h"
#include "ScriptedServer.h"
#include "SeenText.h"
#include "Settings.h"
#include "UserInput.h"

#include <atomic>
#include <future>

namespace prismara
{

namespace
{
using Form = std::vector<std::pair<std::string, std::string>>;

// findColour falls back to the look-and-feel when the label has no colour of its own, so this can
// also be asked of a label that nothing has coloured yet.
juce::Colour TextColour (juce::Label& label)
{
    return label.findColour (juce::Label::textColourId);
}

/** The largest difference of any colour channel at any pixel; 255 when the sizes differ. */
int LargestDifference (const juce::Image& a, const juce::Image& b)
{
    // The sizes are compared first because the loops run over the bounds of a alone, and JUCE
    // reads a pixel outside an image as transparent black instead of failing. Two empty images
    // have equal bounds and give 0.
    if (a.getBounds() != b.getBounds())
        return 255;

    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            // Only red, green and blue count, so a difference in alpha alone gives 0. The channels
            // are unsigned bytes but are subtracted as int, so 10 against 250 is -240 and counts
            // as 240.
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }

    return largest;
}

// An exact match, for canvases drawn from the same input by the same code. Pictures that went
// through a PNG are compared by LargestDifference with a small tolerance instead.
bool SamePixels (const juce::Image& a, const juce::Image& b)
{
    return LargestDifference (a, b) == 0;
}

/** What the editor's canvas holds when it shows its instructions. */
juce::Image InstructionsCanvas()
{
    // A second editor that was never given a picture. Its size has to equal that of the screen's
    // editor, 640 x 480, or each comparison with it ends at 255.
    ShapeShifter reference (640, 480);
    reference.setSize (640, 480);
    // juce::Image is a counted reference to its pixels, so the returned canvas outlives the local
    // editor.
    return reference.getCanvas();
}

juce::Image FilledPicture (int width, int height, juce::Colour colour)
{
    // The last argument leaves the pixels uninitialised, which is harmless because clear() then
    // fills the full bounds.
    juce::Image picture (juce::Image::RGB, width, height, false);
    picture.clear (picture.getBounds(), colour);
    return picture;
}

juce::String FromUTF8 (const std::string& text)
{
    // The bytes are decoded as UTF-8 with their length given: the six bytes of "cr\xc3\xa8me"
    // become five characters.
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}
} // namespace

/** The game's content logged in as Ann, with the Tri screen's browser replaced by a list of
    the addresses it was asked to open, and handles on the screen's controls as a player
    sees them. */
class TriScreenTest : public ::testing::Test
{
protected:
    TriScreenTest()
    {
        // The content has to exist before the window that shows it and before screen() reaches
        // into it. The opener answers true, which the screen takes as the browser having opened;
        // with false it shows the address box instead. The login's success is reported directly,
        // and the name given there is the one the uploads carry.
        main = std::make_unique<MainContentComponent>();
        window = std::make_unique<TestWindow> (*main);
        screen().setBrowserOpener (
            [this] (const juce::URL& url)
            {
                opened.push_back (url);
                return true;
            });
        main->LoginSucceededForUsername ("Ann");
    }

    ~TriScreenTest() override
    {
        // The window was built on a reference to the content, so it has to go first.
        window = nullptr;
        main = nullptr;
    }

    TriScreen& screen() { return main->triScreen; }
    // The handles find controls by type and child order: the first Label is the subject and the
    // second the status, the first TextEditor is the picture's address and the second the
    // search's. A new label or text box placed before one of these shifts the handles and makes
    // the tests look at the wrong control.
    ShapeShifter& editor() { return *ChildrenOfType<ShapeShifter> (screen())[0]; }
    juce::Label& subjectLabel() { return *ChildrenOfType<juce::Label> (screen())[0]; }
    juce::Label& statusLabel() { return *ChildrenOfType<juce::Label> (screen())[1]; }
    juce::TextEditor& urlEditor() { return *ChildrenOfType<juce::TextEditor> (screen())[0]; }
    juce::TextEditor& searchAddressBox() { return *ChildrenOfType<juce::TextEditor> (screen())[1]; }
    // Finds a button by the text it has now. The mode button changes between "Preview" and "Edit",
    // so tests that press it repeatedly take a reference once and keep it.
    juce::Button& button (const juce::String& text) { return *ButtonWithText (screen(), text); }

    /** Opens the Tri screen from the user screen, the server answering the subject request
        with the given text, and waits until the reply is handled. */
    void startTriAnswering (const std::string& reply)
    {
        // The reply is scripted before the request goes out, so the server has its answer ready
        // whenever the request arrives.
        server.reply ("GetSubject.php", reply);
        main->StartNewTri();
        EXPECT_EQ (subjectLabel().getText(), "Loading new Subject");
        EXPECT_EQ (TextColour (subjectLabel()), juce::Colours::orange);
        // Leaving orange covers both ends, black for a subject and red for a refusal, so the same
        // helper serves both. A failed ASSERT returns from this helper only; the calling test goes
        // on.
        ASSERT_TRUE (PumpUntil ([&] { return TextColour (subjectLabel()) != juce::Colours::orange; }));
    }

    /** Clicks "Upload Tri" with the server giving the reply, waits until the reply is handled
        and returns the upload as the server saw it. */
    RecordedRequest upload (const std::string& reply)
    {
        server.reply ("UploadTri.php", reply);
        // Counted first, so that the helper can be used several times in one test and still check
        // that this click sent exactly one request.
        const auto before = server.requestsFor ("UploadTri.php").size();
        // An earlier accepted upload leaves the thanks picture up. Without hiding it, the wait
        // below would end at once, before the new reply.
        main->thanksScreen.setVisible (false);
        ClickAt (button ("Upload Tri"), { 10, 10 });
        EXPECT_EQ (statusLabel().getText(), "Uploading your Creation..");
        EXPECT_EQ (TextColour (statusLabel()), juce::Colours::orange);
        // Two signs are needed: an accepted upload shows the thanks picture but leaves the label
        // orange, while a refused one recolours the label and shows no thanks picture.
        EXPECT_TRUE (PumpUntil (
            [&] { return main->thanksScreen.isVisible() || TextColour (statusLabel()) != juce::Colours::orange; }));
        const auto sent = server.requestsFor ("UploadTri.php");
        EXPECT_EQ (sent.size(), before + 1);
        return sent.empty() ? RecordedRequest{} : sent.back();
    }

    /** Checks that neither the search nor the upload can be used now, by click or call. */
    void expectNoSearchOrUpload()
    {
        const auto before = server.requestsFor ("UploadTri.php").size();
        opened.clear();
        EXPECT_FALSE (button ("Search on Google Images").isEnabled());
        EXPECT_FALSE (button ("Upload Tri").isEnabled());
        ClickAt (button ("Search on Google Images"), { 10, 10 });
        ClickAt (button ("Upload Tri"), { 10, 10 });
        // Calls the upload directly, past the disabled button, so the screen's own check is tested
        // and not just the button's state.
        screen().send();
        // That nothing is sent can only be shown by waiting: a request sent by mistake gets 300 ms
        // to reach the server before the count is compared.
        PumpFor (300);
        EXPECT_TRUE (opened.empty());
        EXPECT_EQ (server.requestsFor ("UploadTri.php").size(), before);
    }

    /** The address that "Search on Google Images" hands to the browser. */
    juce::URL searchAddress()
    {
        // Cleared first, so that exactly one address must come from this click. The opener is
        // called during the click, hence no pumping. The result is meaningful only while the
        // fixture's own opener is in place, as that is what fills the list.
        opened.clear();
        ClickAt (button ("Search on Google Images"), { 10, 10 });
        EXPECT_EQ (opened.size(), 1u);
        return opened.empty() ? juce::URL() : opened.back();
    }

    // The order of these members matters. The base URL is initialised from the server, and both
    // are declared before the content, so they are destroyed after it and stay valid for as long
    // as the game may use them.
    ScriptedServer server;
    ScopedBaseURL baseURL{ server.baseURL() };
    std::vector<juce::URL> opened;
    std::unique_ptr<MainContentComponent> main;
    std::unique_ptr<TestWindow> window;
};

TEST_F (TriScreenTest, ControlsStandInTheirPlacesWithTheirFirstTexts)
{
    const std::vector<juce::Component*> expectedOrder{ &editor(), &subjectLabel(), &button ("Search on Google Images"),
                                                       &button ("Upload Tri"), &button ("Preview"), &button ("Go Back"),
                                                       &urlEditor(), &button ("Download Image"), &statusLabel(),
                                                       // Added after the designed controls.
                                                       &button ("Open Picture File"), &searchAddressBox() };
    // The complete child list is compared, so an extra or missing child fails too. Since
    // subjectLabel() is simply the first label, two swapped labels would not show here; their
    // places in the table below tell them apart.
    EXPECT_EQ (std::vector<juce::Component*> (screen().getChildren().begin(), screen().getChildren().end()),
               expectedOrder);

    struct Place
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };

    // The mode button is centred under the editor: the editor's middle is 48 + 640 / 2 = 368, and
    // so is the button's, 293 + 150 / 2. The other controls share one column at x 763 with a width
    // of 150.
    for (const auto& place :
         { Place{ &editor(), { 48, 48, 640, 480 } }, Place{ &button ("Preview"), { 293, 540, 150, 24 } },
           Place{ &subjectLabel(), { 763, 96, 150, 24 } },
           Place{ &button ("Search on Google Images"), { 763, 132, 150, 24 } },
           Place{ &urlEditor(), { 763, 168, 150, 24 } }, Place{ &button ("Download Image"), { 763, 196, 150, 24 } },
           Place{ &statusLabel(), { 763, 232, 150, 96 } }, Place{ &button ("Upload Tri"), { 763, 340, 150, 24 } },
           Place{ &button ("Go Back"), { 763, 376, 150, 24 } },
           Place{ &button ("Open Picture File"), { 763, 412, 150, 24 } },
           Place{ &searchAddressBox(), { 763, 448, 150, 24 } } })
        EXPECT_EQ (place.child->getBounds(), place.bounds) << place.child->getName();

    EXPECT_FALSE (searchAddressBox().isVisible()) << "only when no browser opens the search";
    EXPECT_EQ (urlEditor().getText(), "URL to Image");
    EXPECT_FALSE (urlEditor().isMultiLine());
    EXPECT_EQ (subjectLabel().getText(), "");
    EXPECT_EQ (statusLabel().getText(), "");
    EXPECT_TRUE (SamePixels (editor().getCanvas(), InstructionsCanvas()));
    EXPECT_TRUE (server.requestsFor ("GetSubject.php").empty()) << "nothing is asked before a Tri is started";
}

/** How a subject reply is shown and what it leaves for the search and the upload. Each case
    follows the subject pear (id 5) with a picture in the editor. */
struct SubjectCase
{
    // The name also becomes part of the test's name, so it may hold only letters, digits and
    // underscores and has to differ from case to case. For a reply without a subject, the searched
    // and sent values stay empty, since the test ends before it reads them.
    const char* name;
    std::string reply;
    std::string shown;
    juce::Colour colour;
    bool arrives;         // without a subject, the search and the upload wait
    std::string searched; // the q value handed to the browser
    std::string answerSent;
};

// GoogleTest finds this overload by the type of its argument and prints a failing case by its name
// instead of dumping the struct's bytes.
void PrintTo (const SubjectCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the screen's fixture with a case as parameter. GoogleTest builds a new fixture for each
// case, so no case sees the game or the server of another.
class SubjectReplies : public TriScreenTest, public ::testing::WithParamInterface<SubjectCase>
{
};

TEST_P (SubjectReplies, AreShownAndAlwaysBringBackTheInstructions)
{
    const auto& c = GetParam();
    // The earlier subject and its picture are there to be forgotten. If a refused reply left id 5
    // in force, the search and the upload would still work, and the checks for the refused cases
    // would catch it.
    startTriAnswering ("succes,5,pear");
    editor().setImage (FilledPicture (64, 48, juce::Colours::red));
    main->ToUserScreen();

    startTriAnswering (c.reply);

    EXPECT_EQ (subjectLabel().getText(), FromUTF8 (c.shown));
    EXPECT_EQ (TextColour (subjectLabel()), c.colour);
    EXPECT_TRUE (SamePixels (editor().getCanvas(), InstructionsCanvas()));

    // A refused reply ends the case here, as there is no search value or answer to compare.
    if (! c.arrives)
        return expectNoSearchOrUpload();

    // The subject is the first query parameter, q; the other two are the same for every subject.
    EXPECT_EQ (searchAddress().getParameterValues()[0], FromUTF8 (c.searched));
    EXPECT_FALSE (button ("Upload Tri").isEnabled()) << "the instructions are no picture to upload";
    editor().setImage (FilledPicture (64, 48, juce::Colours::red));
    // "Closed" is no acceptance, so the screen stays where it is. Only the form that the server
    // received matters here.
    EXPECT_EQ (upload ("Closed").field ("answer"), c.answerSent);
}

// The reply is split at commas and its first field has to be exactly "succes", in lower case. The
// id is read as far as it is a number, so " 13x" gives 13, and it is sent as an unsigned 32-bit
// value, so -1 goes out as 4294967295. The subject is the third field with its spaces and line end
// kept; a fourth field is dropped. Missing fields give id 0 and an empty subject.
INSTANTIATE_TEST_SUITE_P (
    TriScreen, SubjectReplies,
    ::testing::Values (
        SubjectCase{ "Accepted", "succes,12,apple", "apple", juce::Colours::black, true, "apple", "12" },
        SubjectCase{ "FieldsUntrimmed", "succes, 13x, fire truck ,extra", " fire truck ", juce::Colours::black, true,
                     " fire truck ", "13" },
        SubjectCase{ "LineEndKept", "succes,14,apple\n", "apple\n", juce::Colours::black, true, "apple\n", "14" },
        SubjectCase{ "NegativeIdSentUnsigned", "succes,-1,fig", "fig", juce::Colours::black, true, "fig",
                     "4294967295" },
        SubjectCase{ "SuccesAlone", "succes", "", juce::Colours::black, true, "", "0" },
        SubjectCase{ "CapitalSuccesRefused", "Succes,12,apple", "Succes,12,apple", juce::Colours::red, false, {}, {} },
        SubjectCase{ "Refusal",
                     "Failed to connect, status code = 0",
                     "Failed to connect, status code = 0",
                     juce::Colours::red,
                     false,
                     {},
                     {} }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (TriScreenTest, TheSearchGivesTheSubjectAsOneEncodedQueryValue)
{
    struct Case
    {
        std::string subject, query;
    };

    const auto start = "https://" + std::string (Settings::imageSearchHost) + "/search?";

    // Each subject holds a character that means something in a query. An unescaped & would end the
    // value, # would start a fragment, and + is commonly read as a space, so a space has to become
    // %20 and a plus %2B. The accented letter is escaped as its two UTF-8 bytes. An empty subject
    // leaves the bare name q, without an equals sign.
    for (const auto& c :
         { Case{ "apple", "q=apple" }, Case{ "fire truck", "q=fire%20truck" },
           Case{ "salt & pepper", "q=salt%20%26%20pepper" }, Case{ "a=b+c", "q=a%3Db%2Bc" },
           Case{ "50% #1?/x", "q=50%25%20%231%3F%2Fx" }, Case{ "cr\xc3\xa8me", "q=cr%C3%A8me" }, Case{ "", "q" } })
    {
        startTriAnswering ("succes,1," + c.subject);
        const auto address = searchAddress();

        EXPECT_EQ (address.toString (true), FromUTF8 (start + c.query + "&source=lnms&tbm=isch")) << c.subject;
        EXPECT_EQ (address.getParameterNames(), juce::StringArray ("q", "source", "tbm")) << c.subject;
        // The values are expected as the plain subject: the escaping belongs to the written
        // address, not to the stored parameter.
        EXPECT_EQ (address.getParameterValues(), juce::StringArray (FromUTF8 (c.subject), "lnms", "isch"));
        EXPECT_EQ (subjectLabel().getText(), FromUTF8 (c.subject)) << "the search changes nothing on the screen";
        main->ToUserScreen();
    }
}

TEST_F (TriScreenTest, WithoutABrowserTheSearchsAddressStandsInABoxToCopy)
{
    // Replaces the fixture's opener with one that reports failure, so the list of opened addresses
    // stays empty in this test.
    screen().setBrowserOpener ([] (const juce::URL&) { return false; });
    startTriAnswering ("succes,1,fire truck");
    ClickAt (button ("Search on Google Images"), { 10, 10 });

    const auto expected =
        "https://" + juce::String (Settings::imageSearchHost) + "/search?q=fire%20truck&source=lnms&tbm=isch";
    ASSERT_TRUE (searchAddressBox().isVisible());
    EXPECT_EQ (searchAddressBox().getText(), expected);
    EXPECT_TRUE (searchAddressBox().isReadOnly());
    // Focus and selection are needed together: the copy shortcut acts on the focused box and
    // copies only what is selected there.
    EXPECT_TRUE (searchAddressBox().hasKeyboardFocus (false));
    EXPECT_EQ (searchAddressBox().getHighlightedText(), expected) << "selected, for Ctrl+C";
    EXPECT_EQ (TextColour (statusLabel()), juce::Colours::red);
    EXPECT_TRUE (statusLabel().getText().contains ("copy")) << statusLabel().getText();

    // A browser that opens it, or the next Tri, takes the box away.
    screen().setBrowserOpener ([] (const juce::URL&) { return true; });
    ClickAt (button ("Search on Google Images"), { 10, 10 });
    EXPECT_FALSE (searchAddressBox().isVisible());
    screen().setBrowserOpener ([] (const juce::URL&) { return false; });
    // Brings the box back, so that the last check shows the next Tri hiding it and not the
    // successful search before.
    ClickAt (button ("Search on Google Images"), { 10, 10 });
    main->ToUserScreen();
    startTriAnswering ("succes,2,pear");
    EXPECT_FALSE (searchAddressBox().isVisible());
}

TEST_F (TriScreenTest, OnlyWebAddressesAreDownloaded)
{
    startTriAnswering ("succes,1,apple");

    // Without a scheme, an address with a space or an @ is refused, and so is a host without a
    // dot, like "localhost", or with the long ending of "example.info". Schemes other than http,
    // https and ftp are refused too.
    for (const auto* refused :
         { "URL to Image", "", "picture", "localhost/picture.png", "me@example.org/a.png", "example.org/a picture.png",
           "example.info/a.png", "file:///etc/passwd", "javascript:alert(1)" })
    {
        // Emptied in each round, so that the message checked below comes from this click and not
        // from the one before.
        statusLabel().setText ({}, juce::dontSendNotification);
        urlEditor().setText (refused);
        ClickAt (button ("Download Image"), { 10, 10 });

        EXPECT_EQ (statusLabel().getText(), "Please use a valid web address") << refused;
        EXPECT_EQ (TextColour (statusLabel()), juce::Colours::red);
    }

    // After http:, https: or ftp:, in capitals or not, the rest is not judged, so even "http:no
    // slashes@all" is tried. The numeric host passes without a scheme. These addresses only have
    // to be tried: each download is expected to fail and turn the label red, and waiting for that
    // keeps one round's result out of the next.
    for (const auto* accepted : { "http://127.0.0.1:1/a.png", "HTTPS://127.0.0.1:1/a.png", "Ftp:127.0.0.1:1",
                                  "http:no slashes@all", "127.0.0.1:1/a.png" })
    {
        urlEditor().setText (accepted);
        ClickAt (button ("Download Image"), { 10, 10 });

        EXPECT_EQ (statusLabel().getText(), "Downloading...") << accepted;
        EXPECT_EQ (TextColour (statusLabel()), juce::Colours::orange);
        EXPECT_TRUE (PumpUntil ([&] { return TextColour (statusLabel()) == juce::Colours::red; }, 15000))
            << accepted << " cannot be downloaded here";
    }

    EXPECT_TRUE (SamePixels (editor().getCanvas(), InstructionsCanvas())) << "no picture arrived";
}

TEST_F (TriScreenTest, PreviewAndEditSwitchTheEditorAsTheSpaceKeyDoes)
{
    startTriAnswering ("succes,1,apple");
    auto& modeButton = button ("Preview");
    // The pointers are collected once and used through every switch and into the second Tri, so
    // this test relies on the editor hiding and showing its nodes instead of making new ones.
    const auto nodes = ChildrenOfType<Node> (editor());
    ASSERT_EQ (nodes.size(), 49u);
    const auto nodesShown = [&]
    { return std::count_if (nodes.begin(), nodes.end(), [] (Node* node) { return node->isVisible(); }); };

    ClickAt (modeButton, { 10, 10 });
    EXPECT_EQ (modeButton.getButtonText(), "Edit");
    EXPECT_EQ (nodesShown(), 0) << "preview shows the triangles alone";

    ClickAt (modeButton, { 10, 10 });
    EXPECT_EQ (modeButton.getButtonText(), "Preview");
    EXPECT_EQ (nodesShown(), 49);

    // The space key in the editor switches the mode too, and the button's word follows it.
    editor().grabKeyboardFocus();
    ASSERT_TRUE (editor().hasKeyboardFocus (false));
    EXPECT_TRUE (PressKey (*main, juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (nodesShown(), 0);
    EXPECT_EQ (modeButton.getButtonText(), "Edit");

    ClickAt (modeButton, { 10, 10 });
    EXPECT_EQ (modeButton.getButtonText(), "Preview");
    EXPECT_EQ (nodesShown(), 49);

    // Left in preview, the next Tri still starts in edit mode.
    editor().grabKeyboardFocus();
    EXPECT_TRUE (PressKey (*main, juce::KeyPress (juce::KeyPress::spaceKey)));
    // An ASSERT, because the checks after the next Tri would prove nothing if the screen were in
    // edit mode already.
    ASSERT_EQ (modeButton.getButtonText(), "Edit");
    main->ToUserScreen();
    startTriAnswering ("succes,2,pear");
    EXPECT_EQ (modeButton.getButtonText(), "Preview");
    EXPECT_EQ (nodesShown(), 49);
}

// The editor's keys work without a click on it, whichever of the screen's buttons was clicked
// last: a button keeps only Return.
TEST_F (TriScreenTest, SpaceAndFReachTheEditorWhicheverButtonWasClickedLast)
{
    startTriAnswering ("succes,1,apple");
    editor().setImage (FilledPicture (320, 240, juce::Colours::darkgreen));

    auto& modeButton = button ("Preview");
    // This click turns the preview on and leaves the focus on the button. The Space that follows
    // must act once: if both the button and the editor took it, the mode would switch twice and
    // the preview would still be on.
    ClickAt (modeButton, { 10, 10 });
    ASSERT_TRUE (modeButton.hasKeyboardFocus (false));
    EXPECT_TRUE (PressKey (*main, juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (editor().isPreviewing()) << "Space switched back, once";
    EXPECT_EQ (modeButton.getButtonText(), "Preview");

    ClickAt (button ("Search on Google Images"), { 10, 10 });
    ASSERT_TRUE (button ("Search on Google Images").hasKeyboardFocus (false));
    // The mesh is compared through its JSON text, so a change of any node that shows there is
    // enough to prove that F arrived.
    const auto before = editor().getJSON();
    EXPECT_TRUE (PressKey (*main, juce::KeyPress ('f', {}, 'f')));
    EXPECT_NE (editor().getJSON(), before) << "F fitted the mesh";
    EXPECT_TRUE (PressKey (*main, juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (editor().isPreviewing());
    EXPECT_EQ (opened.size(), 1u) << "Space did not press the search again";

    // In the address box, the keys are letters.
    urlEditor().grabKeyboardFocus();
    // Emptied so that the box holds just the two typed characters. The editor is in preview at
    // this point, and a Space that reached it would end the preview, which the last check would
    // notice.
    urlEditor().setText ({});
    PressKey (*main, juce::KeyPress ('f', {}, 'f'));
    PressKey (*main, juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    EXPECT_EQ (urlEditor().getText(), "f ");
    EXPECT_TRUE (editor().isPreviewing());
}

TEST_F (TriScreenTest, TheUploadCarriesNameSubjectIdAndOneLineOfTriData)
{
    startTriAnswering ("succes,12,apple");
    editor().setImage (FilledPicture (320, 240, juce::Colours::darkgreen));

    const auto sent = upload ("succes");

    ASSERT_EQ (sent.form.size(), 4u);
    // Comparing the whole list pins the names, the values and their order. The upload id differs
    // from Tri to Tri and cannot be foretold, so it is compared with itself here and its form, 32
    // lower-case hex digits, is checked below.
    EXPECT_EQ (sent.form, (Form{ { "username", "Ann" },
                                 { "answer", "12" },
                                 { "data", editor().getJSON().toStdString() },
                                 { "uploadid", sent.field ("uploadid") } }));
    EXPECT_EQ (sent.field ("uploadid").size(), 32u);
    EXPECT_TRUE (juce::String (sent.field ("uploadid")).containsOnly ("0123456789abcdef"));
    EXPECT_EQ (sent.field ("data").find ('\n'), std::string::npos);
    // rfind with position 0 can match only at the very start, so this asks whether the data begins
    // with "[1,".
    EXPECT_EQ (sent.field ("data").rfind ("[1,", 0), 0u) << "Tri data of the current version";
}

// A retry must not store the Tri twice: the server knows a repeat by its id. The player may
// have changed the Tri between the tries; it is still the one Tri of its subject.
TEST_F (TriScreenTest, AnUploadSentAgainCarriesItsIdAndEachNewTriANewOne)
{
    startTriAnswering ("succes,12,apple");
    editor().setImage (FilledPicture (64, 48, juce::Colours::red));
    // The reply is the text of a failed connection. It does not begin with "succes", so the screen
    // stays open with the same Tri and the upload can be tried again.
    const auto first = upload ("Failed to connect, status code = 0 (timed out)").field ("uploadid");
    const auto again = upload ("Failed to connect, status code = 0 (timed out)").field ("uploadid");
    // Changes the mesh, and so the data, without starting a new Tri; the id has to stay.
    editor().fitToPicture();
    const auto changed = upload ("succes").field ("uploadid");

    startTriAnswering ("succes,12,apple"); // the same subject, handed out again: another Tri
    editor().setImage (FilledPicture (64, 48, juce::Colours::red));
    const auto next = upload ("succes").field ("uploadid");

    // Guards the comparisons below: two missing ids would be equal as well.
    EXPECT_FALSE (first.empty());
    EXPECT_EQ (again, first);
    EXPECT_EQ (changed, first);
    EXPECT_NE (next, first);
}

TEST_F (TriScreenTest, AnAcceptedUploadEndsOnTheUserScreenWithTheThanksPicture)
{
    // Whatever follows the word "succes" does not matter, be it a line end or a longer message.
    // Each round starts a new Tri, because an accepted upload leaves the Tri screen.
    for (const std::string accepted : { "succes", "succes\n", "succes, stored as Tri 7" })
    {
        startTriAnswering ("succes,12,apple");
        editor().setImage (FilledPicture (64, 48, juce::Colours::red));
        upload (accepted);

        EXPECT_TRUE (main->userScreen.isVisible()) << accepted;
        EXPECT_FALSE (screen().isVisible());
        EXPECT_TRUE (main->thanksScreen.isVisible());
        EXPECT_EQ (statusLabel().getText(), "");
        EXPECT_EQ (TextColour (statusLabel()), juce::Colours::orange) << "its colour stays";
    }
}

TEST_F (TriScreenTest, ARefusedUploadStaysWithTheReplyInRed)
{
    startTriAnswering ("succes,12,apple");
    editor().setImage (FilledPicture (64, 48, juce::Colours::red));

    // The rounds share one Tri, which also shows that a refusal leaves the upload usable. A
    // capital S is a refusal, and so is an empty reply, which shows as an empty label whose colour
    // alone has changed to red.
    for (const std::string refused : { "Succes", "Not logged in", "" })
    {
        upload (refused);

        EXPECT_TRUE (screen().isVisible()) << refused;
        EXPECT_FALSE (main->thanksScreen.isVisible());
        EXPECT_EQ (statusLabel().getText(), juce::String (refused));
        EXPECT_EQ (TextColour (statusLabel()), juce::Colours::red);
    }
}

TEST_F (TriScreenTest, SearchAndUploadWaitForTheSubjectAndUploadForAPicture)
{
    // The subject on its way: an early click must not search or upload the previous subject.
    startTriAnswering ("succes,12,apple");
    editor().setImage (FilledPicture (64, 48, juce::Colours::red));
    main->ToUserScreen();
    server.replyWith ("GetSubject.php",
                      [] (const RecordedRequest&)
                      {
                          // The delay is longer than the 300 ms that expectNoSearchOrUpload()
                          // pumps, so its checks run while the subject is still on its way. It
                          // holds up the server's answer, not the message loop.
                          juce::Thread::sleep (600);
                          return std::string ("succes,13,pear");
                      });
    main->StartNewTri();
    expectNoSearchOrUpload();

    // The subject arrived, but only the instructions are in the editor.
    ASSERT_TRUE (PumpUntil ([&] { return subjectLabel().getText() == "pear"; }));
    EXPECT_EQ (searchAddress().getParameterValues()[0], "pear");
    EXPECT_FALSE (button ("Upload Tri").isEnabled());
    // The button is disabled, so the upload is called directly to show that the screen refuses it
    // as well.
    screen().send();
    PumpFor (300);
    EXPECT_TRUE (server.requestsFor ("UploadTri.php").empty());

    // A downloaded picture makes the Tri ready.
    const auto picture = FilledPicture (64, 48, juce::Colours::blue);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);
    server.answer ("blue.png", { 200, "image/png", std::string ((const char*)png.getData(), png.getDataSize()), {} });
    urlEditor().setText (server.baseURL().getChildURL ("blue.png").toString (false));
    ClickAt (button ("Download Image"), { 10, 10 });
    ASSERT_TRUE (PumpUntil ([&] { return button ("Upload Tri").isEnabled(); }, 15000));
    // The answer has to be the new id, 13. A 12 would mean that the upload still carried the
    // subject of the Tri before.
    EXPECT_EQ (upload ("succes").field ("answer"), "13");
}

TEST_F (TriScreenTest, TwoQuickUploadsAreBothSentAndBothThank)
{
    startTriAnswering ("succes,12,apple");
    editor().setImage (FilledPicture (64, 48, juce::Colours::red));
    // The second reply waits until the player has dismissed the first thanks picture.
    std::promise<void> dismissed;
    // A shared future can be copied into the reply handler, which a plain future cannot.
    const auto dismissedSoon = dismissed.get_future().share();
    // Atomic, because the handler counts away from the test's thread. That the second reply can
    // wait for this test to dismiss the picture depends on the same separation.
    std::atomic<int> replies{ 0 };
    server.replyWith ("UploadTri.php",
                      [dismissedSoon, &replies] (const RecordedRequest&)
                      {
                          // The postfix increment gives 0 for the first request and 1 for the
                          // second, so only the second waits. The limit of ten seconds keeps a
                          // failing test from hanging.
                          if (replies++ == 1)
                              dismissedSoon.wait_for (std::chrono::seconds (10));

                          return std::string ("succes");
                      });

    // Nothing is pumped between the two clicks, so the second one comes before the first reply can
    // be handled.
    ClickAt (button ("Upload Tri"), { 10, 10 });
    ClickAt (button ("Upload Tri"), { 10, 10 });

    ASSERT_TRUE (PumpUntil ([&] { return main->thanksScreen.isVisible(); }));
    ClickAt (main->thanksScreen, { 500, 300 });
    EXPECT_FALSE (main->thanksScreen.isVisible());
    // Released only after the first picture is seen to be gone. Otherwise both replies could be
    // handled before the click, and a single dismissal would hide the thanks for both.
    dismissed.set_value();

    EXPECT_TRUE (PumpUntil ([&] { return main->thanksScreen.isVisible(); }));
    EXPECT_EQ (server.requestsFor ("UploadTri.php").size(), 2u);
}

TEST_F (TriScreenTest, RepliesStillArriveAfterGoingBack)
{
    server.reply ("GetSubject.php", "succes,12,apple");
    main->StartNewTri();
    ClickAt (button ("Go Back"), { 10, 10 }); // before the reply: handlers run on this thread
    ASSERT_TRUE (PumpUntil ([&] { return subjectLabel().getText() == "apple"; }))
        << "the hidden screen takes its subject";
    EXPECT_TRUE (main->userScreen.isVisible());

    main->StartNewTri();
    ASSERT_TRUE (PumpUntil ([&] { return button ("Search on Google Images").isEnabled(); }));
    editor().setImage (FilledPicture (64, 48, juce::Colours::red));
    server.reply ("UploadTri.php", "succes");
    ClickAt (button ("Upload Tri"), { 10, 10 });
    ClickAt (button ("Go Back"), { 10, 10 }); // before the reply

    EXPECT_TRUE (main->userScreen.isVisible());
    EXPECT_FALSE (main->thanksScreen.isVisible());
    // The reply reaches the hidden Tri screen, and the thanks picture then shows over the user
    // screen, which stays in place.
    ASSERT_TRUE (PumpUntil ([&] { return main->thanksScreen.isVisible(); }));
    EXPECT_TRUE (main->userScreen.isVisible());
    EXPECT_EQ (server.requestsFor ("GetSubject.php").size(), 2u) << "going back sends nothing";
}

namespace
{
/** A picture with structure in both directions: four coloured quarters with a grey ramp
    across them, so a shifted, flipped or wrongly scaled copy shows. */
juce::Image QuarteredPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    const juce::Colour quarters[] = { juce::Colours::red, juce::Colours::yellow, juce::Colours::blue,
                                      juce::Colours::white };

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Integer division picks the quarter, 0 or 1 for each direction. In an 800 x 300
            // picture, the pixel (399, 149) gives 0 * 2 + 0, red, and (400, 150) gives 1 * 2 + 1 =
            // 3, white. The parentheses make the division by the height happen before the
            // doubling.
            const auto quarter = quarters[(y * 2 / height) * 2 + x * 2 / width];
            // The share of black grows from 0 at the left edge towards a half at the right; at x
            // 400 of 800 it is 0.25. Columns within one quarter therefore differ too.
            picture.setPixelAt (x, y, quarter.interpolatedWith (juce::Colours::black, (float)x / (float)width * 0.5f));
        }

    return picture;
}

std::string AsPNG (const juce::Image& picture)
{
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat().writeImageToStream (picture, bytes);
    // The length has to be given, because PNG data contains zero bytes and a string built from the
    // pointer alone would end at the first one.
    return std::string ((const char*)bytes.getData(), bytes.getDataSize());
}
} // namespace

TEST_F (TriScreenTest, ADownloadedPictureLandsInTheEditorWithGreenSucces)
{
    startTriAnswering ("succes,1,apple");
    // Much wider than the editor's 4:3 shape, so the comparison also covers how the picture is
    // scaled and placed.
    const auto picture = QuarteredPicture (800, 300);
    server.answer ("pictures/quarters.png", { 200, "image/png", AsPNG (picture), {} });

    urlEditor().setText (server.baseURL().getChildURL ("pictures/quarters.png").toString (false));
    ClickAt (button ("Download Image"), { 10, 10 });
    EXPECT_EQ (statusLabel().getText(), "Downloading...");
    ASSERT_TRUE (PumpUntil ([&] { return TextColour (statusLabel()) != juce::Colours::orange; }, 15000));

    EXPECT_EQ (statusLabel().getText(), "Succes");
    EXPECT_EQ (TextColour (statusLabel()), juce::Colours::green);
    ShapeShifter reference (640, 480);
    reference.setSize (640, 480);
    reference.setImage (picture);
    // The same picture fitted by the editor itself; JUCE's resampler may round the last column
    // of a decoded copy a level or two differently.
    EXPECT_LE (LargestDifference (editor().getCanvas(), reference.getCanvas()), 2);
    EXPECT_LE (LargestDifference (editor().getBlurredCanvas(), reference.getBlurredCanvas()), 2);
    // Shows that the canvas really changed: at least one pixel has to differ clearly from the
    // instructions that stood there before.
    EXPECT_GT (LargestDifference (editor().getCanvas(), InstructionsCanvas()), 100);
}

TEST_F (TriScreenTest, AClickIntoTheAddressBoxTypingAndReturnDownloadAndTheEditorTakesTheKeys)
{
    startTriAnswering ("succes,1,apple");
    server.answer ("pictures/quarters.png", { 200, "image/png", AsPNG (QuarteredPicture (800, 300)), {} });
    const auto address = server.baseURL().getChildURL ("pictures/quarters.png").toString (false);

    ClickAt (urlEditor(), { 60, 12 });
    // Each character goes in as a key press of its own that carries its text, the way typing does,
    // so the box has to handle the focus and the old words itself.
    for (auto c : address)
        PressKey (*main, juce::KeyPress (c, {}, c));
    EXPECT_EQ (urlEditor().getText(), address) << "not typed into the words \"URL to Image\"";

    PressKey (*main, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (PumpUntil ([&] { return statusLabel().getText() == "Succes"; }, 15000));
    // Exactly one request: Return has to start the download, and must not start it twice.
    EXPECT_EQ (server.requestsFor ("pictures/quarters.png").size(), 1u);

    // F, Space and the rest reach the editor without a click on the picture.
    EXPECT_TRUE (editor().hasKeyboardFocus (false));
    EXPECT_TRUE (PressKey (*main, juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (editor().isPreviewing());
    EXPECT_EQ (button ("Edit").getButtonText(), "Edit");
}

TEST_F (TriScreenTest, AnotherAddressOrGoingBackEndsAStalledDownload)
{
    startTriAnswering ("succes,1,apple");
    server.trickle ("stalled.png");
    server.answer ("pictures/quarters.png", { 200, "image/png", AsPNG (QuarteredPicture (800, 300)), {} });

    // The first round replaces the stalled download by another address, the second leaves it with
    // "Go Back". Both run on the same screen, so the second also starts from a finished download.
    for (const auto leave : { false, true })
    {
        const auto asked = server.requestsFor ("stalled.png").size();
        urlEditor().setText (server.baseURL().getChildURL ("stalled.png").toString (false));
        ClickAt (button ("Download Image"), { 10, 10 });
        // Waits until the server has the request, so that a download really under way is abandoned
        // and not one that had yet to begin.
        ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("stalled.png").size() == asked + 1; }));

        if (leave)
        {
            ClickAt (button ("Go Back"), { 10, 10 });
            PumpFor (1000);
            EXPECT_EQ (statusLabel().getText(), "") << "nothing of the download reports any more";
            continue;
        }

        urlEditor().setText (server.baseURL().getChildURL ("pictures/quarters.png").toString (false));
        ClickAt (button ("Download Image"), { 10, 10 });
        // Well inside the download deadline, which the stalled one would otherwise have taken.
        ASSERT_TRUE (
            PumpUntil ([&] { return statusLabel().getText() == "Succes"; }, ImageDownloader::downloadDeadlineMs / 4));
        // Pumps on after the success, so that a late report from the abandoned download would
        // overwrite the label and be caught by the check that follows.
        PumpFor (300);
        EXPECT_EQ (statusLabel().getText(), "Succes");
    }
}

TEST_F (TriScreenTest, AServerTextIsCutBeforeItIsShown)
{
    // About a million letters without a comma. The text is not "succes", so it is a refusal and
    // would be shown whole in red if nothing shortened it.
    startTriAnswering (std::string (1 << 20, 'w'));
    EXPECT_LE (subjectLabel().getText().length(), maxShownCharacters);
    EXPECT_TRUE (subjectLabel().getText().startsWith ("wwww"));
    EXPECT_EQ (TextColour (subjectLabel()), juce::Colours::red);
}

TEST_F (TriScreenTest, AFailedDownloadKeepsThePictureAndShowsTheReasonInRed)
{
    startTriAnswering ("succes,1,apple");
    editor().setImage (FilledPicture (64, 48, juce::Colours::red));
    // A real copy is needed: juce::Image shares its pixels, so a plain assignment could change
    // along with the canvas and the final comparison would then compare the picture with itself.
    const auto before = editor().getCanvas().createCopy();
    // The server answers with status 200, so it is the content and not the status that has to make
    // this download fail.
    server.answer ("page.html", { 200, "text/html", "<html><body>Not a picture</body></html>", {} });

    urlEditor().setText (server.baseURL().getChildURL ("page.html").toString (false));
    ClickAt (button ("Download Image"), { 10, 10 });
    ASSERT_TRUE (PumpUntil ([&] { return TextColour (statusLabel()) != juce::Colours::orange; }, 15000));

    EXPECT_EQ (statusLabel().getText(),
               "Sorry, couldn't load URL as an Image, please try another one. (not a picture)");
    EXPECT_TRUE (ShowsWholeText (statusLabel()));
    EXPECT_EQ (TextColour (statusLabel()), juce::Colours::red);
    EXPECT_TRUE (SamePixels (editor().getCanvas(), before));
}

namespace
{
/** A picture file in a fresh folder that lives as long as the test. */
class PictureFolder
{
public:
    PictureFolder() { folder.createDirectory(); }
    // Removes the folder with all that was written into it, also when an assertion ended the test
    // early, since the fixture is destroyed either way.
    ~PictureFolder() { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const std::string& bytes) const
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    // Picks a name that is not in use in the temporary directory, so files left there by something
    // else are not touched. The constructor's body then creates the folder.
    const juce::File folder{
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("prismara-pictures", "")
    };
};

// The start shared by the messages of a failed picture. Most cases add the reason in brackets.
const juce::String sorry{ "Sorry, couldn't load URL as an Image, please try another one." };
} // namespace

/** Every way a player can bring a picture in besides the address box, each ending with the
    picture in the editor and a green "Succes". */
class PictureWays : public TriScreenTest
{
protected:
    // Done here and not in a constructor because GoogleTest's ASSERT macros return from the
    // function, which a constructor does not allow. The label is emptied at the end of the
    // preparations because waitForTheOutcome() takes any text that is not orange for the result.
    void SetUp() override
    {
        startTriAnswering ("succes,1,apple");
        server.answer ("pictures/quarters.png", { 200, "image/png", AsPNG (picture), {} });
        reference.setSize (640, 480);
        reference.setImage (picture);
        statusLabel().setText ({}, juce::dontSendNotification);
        window->toFront (true);
        // A click on a node, which moves nothing, gives the editor the keyboard focus.
        ClickAt (editor(), ChildrenOfType<Node> (editor())[30]->getBounds().getCentre());
        ASSERT_TRUE (editor().hasKeyboardFocus (false));
    }

    juce::String address() const { return server.baseURL().getChildURL ("pictures/quarters.png").toString (false); }

    /** Drops files or text on the editor as the window system hands a drop to the window. */
    void dropOnEditor (const juce::StringArray& files, const juce::String& text)
    {
        juce::ComponentPeer::DragInfo drop;
        drop.files = files;
        drop.text = text;
        // (320, 240) is the middle of the 640 x 480 editor. It is converted because the drop's
        // position is counted from the window's content, not from the editor.
        drop.position = window->getContentComponent()->getLocalPoint (&editor(), juce::Point<int> (320, 240));
        ASSERT_TRUE (editor().getPeer()->handleDragDrop (drop));
    }

    /** Waits until the status label, emptied before the picture was asked for, says how it went. */
    void waitForTheOutcome()
    {
        // Both conditions are needed. Before the drop is handled the label may still have the
        // green or red of an earlier outcome but is empty, and during the loading it has text but
        // is orange.
        ASSERT_TRUE (PumpUntil (
            [&] { return statusLabel().getText().isNotEmpty() && TextColour (statusLabel()) != juce::Colours::orange; },
            15000))
            << statusLabel().getText();
    }

    void expectThePictureArrived()
    {
        EXPECT_EQ (statusLabel().getText(), "Succes");
        EXPECT_EQ (TextColour (statusLabel()), juce::Colours::green);
        EXPECT_LE (LargestDifference (editor().getCanvas(), reference.getCanvas()), 2);
        EXPECT_LE (LargestDifference (editor().getBlurredCanvas(), reference.getBlurredCanvas()), 2);
    }

    const juce::Image picture = QuarteredPicture (800, 300);
    // An editor outside the screen that SetUp() hands the picture directly. Its canvases are what
    // the screen's editor should show, whichever way the picture came in.
    ShapeShifter reference{ 640, 480 };
    PictureFolder folder;
};

TEST_F (PictureWays, AFileDroppedFromTheFileManager)
{
    const auto file = folder.write ("quarters.png", AsPNG (picture));
    dropOnEditor ({ file.getFullPathName() }, {});
    waitForTheOutcome();
    expectThePictureArrived();
    // The file has to be read from the disk: the server offers the same picture, and asking for it
    // would show up here.
    EXPECT_TRUE (server.requestsFor ("pictures/quarters.png").empty());
}

TEST_F (PictureWays, AnAddressDroppedFromABrowser)
{
    // A browser offers its address as a URI list, which JUCE hands over as files, or as text.
    for (const auto& [files, text] : { std::pair{ juce::StringArray (address()), juce::String() },
                                       std::pair{ juce::StringArray(), address() + "\n" } })
    {
        // Takes the picture of the round before out of the editor, so the second round cannot pass
        // on the first one's result.
        editor().setImage ({});
        statusLabel().setText ({}, juce::dontSendNotification);
        dropOnEditor (files, text);
        waitForTheOutcome();
        expectThePictureArrived();
        // The dropped text ended in a line break, and the box has to show the address without it.
        EXPECT_EQ (urlEditor().getText(), address());
    }

    EXPECT_EQ (server.requestsFor ("pictures/quarters.png").size(), 2u);
}

TEST_F (PictureWays, AnAddressPastedWithCtrlV)
{
    // The spaces around the address have to be trimmed, as a space inside an address without a
    // scheme gets it refused.
    juce::SystemClipboard::copyTextToClipboard (" " + address() + " ");
    EXPECT_TRUE (PressKey (editor(), juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (statusLabel().getText(), "Downloading...");
    waitForTheOutcome();
    expectThePictureArrived();
    EXPECT_EQ (urlEditor().getText(), address());
}

TEST_F (PictureWays, PastedTextThatIsNoAddressIsRefused)
{
    juce::SystemClipboard::copyTextToClipboard ("a cat on a mat");
    EXPECT_TRUE (PressKey (editor(), juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (statusLabel().getText(), "Please use a valid web address");
    EXPECT_EQ (TextColour (statusLabel()), juce::Colours::red);
}

TEST_F (PictureWays, AFileChosenWithTheButtonOrCtrlO)
{
    // PNG data under a .jpg name: the picture has to be recognised by its content and not by its
    // ending.
    const auto file = folder.write ("quarters.jpg", AsPNG (picture));
    int asked = 0;
    // Stands in for the file chooser. Calling onChosen at once is the same to the screen as a
    // player who picks this file immediately.
    screen().setFileAsker (
        [&] (std::function<void (const juce::File&)> onChosen)
        {
            ++asked;
            onChosen (file);
        });

    ClickAt (button ("Open Picture File"), { 10, 10 });
    ASSERT_EQ (asked, 1);
    waitForTheOutcome();
    expectThePictureArrived();

    editor().setImage ({});
    statusLabel().setText ({}, juce::dontSendNotification);
    // The button took the keyboard focus when it was clicked, so the editor needs it back before
    // Ctrl+O can reach it.
    ClickAt (editor(), ChildrenOfType<Node> (editor())[30]->getBounds().getCentre());
    ASSERT_TRUE (editor().hasKeyboardFocus (false));
    EXPECT_TRUE (PressKey (editor(), juce::KeyPress ('o', juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_EQ (asked, 2);
    EXPECT_EQ (statusLabel().getText(), "Opening quarters.jpg...");
    waitForTheOutcome();
    expectThePictureArrived();
}

TEST_F (PictureWays, ACancelledChoiceChangesNothing)
{
    // An asker that never calls back is how a cancelled choice looks to the screen: no file, no
    // message.
    screen().setFileAsker ([] (std::function<void (const juce::File&)>) {});
    ClickAt (button ("Open Picture File"), { 10, 10 });
    PumpFor (100);
    EXPECT_EQ (statusLabel().getText(), "");
}

/** Files that are not pictures, or not safe to read as one, each leave the editor's picture and
    say so in red. */
TEST_F (PictureWays, FilesThatAreNoPictureAreRefused)
{
    const auto textFile = folder.write ("notes.png", "just some words, not a picture");
    // Half of a real PNG: its beginning is intact, so the damage shows only when the picture
    // itself is decoded.
    const auto cutOff = folder.write ("cut.png", AsPNG (picture).substr (0, AsPNG (picture).size() / 2));
    // A GIF's screen of 8001 x 8000, one row of pixels more than any picture may have.
    const auto tooManyPixels = folder.write ("wide.gif", std::string ("GIF89a\x41\x1f\x40\x1f\0\0\0", 13));
    const auto tooLarge = folder.folder.getChildFile ("huge.png");
    {
        // Past the downloads' cap, without writing the whole cap: the file is sparse.
        juce::FileOutputStream stream (tooLarge);
        // The file begins with a complete picture, so its size is the only thing that can get it
        // refused.
        stream.write (AsPNG (picture).data(), AsPNG (picture).size());
        // One byte written at this position makes the file exactly one byte larger than the cap.
        // The block closes the stream, so the file is complete before it is dropped.
        ASSERT_TRUE (stream.setPosition (ImageDownloader::maxPictureBytes));
        stream.writeByte (0);
    }
    const auto beforeCanvas = editor().getCanvas().createCopy();

    // The cases reach different checks: the content, the size of the file, the number of pixels
    // and the kind of the path. The device exists but is no ordinary file, and reading it would
    // find no end. The relative path gets the bare message without a reason.
    const std::pair<juce::String, juce::String> cases[] = {
        { textFile.getFullPathName(), sorry + " (not a picture)" },
        { cutOff.getFullPathName(), sorry + " (not a picture)" },
        { tooLarge.getFullPathName(), sorry + " (larger than 56 MB)" },
        { tooManyPixels.getFullPathName(), sorry + " (larger than 64 megapixels)" },
        { folder.folder.getChildFile ("missing.png").getFullPathName(), sorry + " (not a file)" },
        { folder.folder.getFullPathName(), sorry + " (not a file)" },
        { "/dev/zero", sorry + " (not a file)" },
        { "relative/quarters.png", sorry },
    };

    for (const auto& [path, message] : cases)
    {
        statusLabel().setText ({}, juce::dontSendNotification);
        // Calls the drop handler directly, without going through the window, since only the
        // handling of the path matters here.
        screen().filesDropped ({ path }, 320, 240);
        waitForTheOutcome();
        EXPECT_EQ (statusLabel().getText(), message) << path;
        EXPECT_EQ (TextColour (statusLabel()), juce::Colours::red) << path;
        EXPECT_TRUE (SamePixels (editor().getCanvas(), beforeCanvas)) << path;
    }
}

} // namespace prismara
