#include <gtest/gtest.h>

#include "App/MainComponent.h"
#include "Making/ShapeShifter.h"
#include "MessageLoop.h"
#include "ScopedBaseURL.h"
#include "ScriptedServer.h"
#include "UserInput.h"

namespace prismara
{

namespace
{
// One triangle over the whole area.
const std::string aTri{ "succes\n5\nBob\n[1,[0.5,0,1,1,0,1,10,20,30]]" };
} // namespace

/** The whole game in its window, played with the keys alone, against a scripted server. */
class KeyboardPlay : public ::testing::Test
{
protected:
    KeyboardPlay()
    {
        server.reply ("LogIn.php", "succes");
        server.reply ("GetSubject.php", "succes,12,apple");
        server.reply ("GetSomethingToGuess.php", aTri);
        main = std::make_unique<MainContentComponent>();
        window = std::make_unique<TestWindow> (*main);
        // As the game's window hands the keys on when it opens.
        main->grabKeyboardFocus();
    }

    ~KeyboardPlay() override
    {
        window = nullptr;
        main = nullptr;
    }

    /** Presses the key and lets what it set off happen: a button's click and a text box's
        Return arrive as messages. */
    bool press (const juce::KeyPress& key)
    {
        const auto taken = PressKey (*main, key);
        PumpFor (100);
        return taken;
    }

    bool press (int keyCode) { return press (juce::KeyPress (keyCode)); }

    juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }
    juce::Button* button (juce::Component& screen, const juce::String& text) { return ButtonWithText (screen, text); }
    juce::TextEditor* startBox (int index)
    {
        return ChildrenOfType<juce::TextEditor> (main->startScreen)[(size_t)index];
    }
    juce::TextEditor* answerBox() { return ChildrenOfType<juce::TextEditor> (main->guessScreen)[0]; }
    ShapeShifter* editor() { return ChildrenOfType<ShapeShifter> (main->triScreen)[0]; }

    ScriptedServer server;
    ScopedBaseURL baseURL{ server.baseURL() };
    std::unique_ptr<MainContentComponent> main;
    std::unique_ptr<TestWindow> window;
};

// The controls that take the keys come top to bottom, then left to right; the first of them
// takes the keys whenever its screen appears, however the screen before was left.
TEST_F (KeyboardPlay, EachScreenGivesTheKeysToItsFirstControlWhenItAppears)
{
    struct Step
    {
        const char* transition;
        std::function<void()> take;
        std::function<juce::Component*()> first;
    };

    const std::vector<Step> steps{
        { "launch", [] {}, [&] { return startBox (0); } },
        { "log-in", [&] { main->LoginSucceededForUsername ("Ann"); },
          [&] { return button (main->userScreen, "Prismara!"); } },
        { "make a Tri", [&] { main->StartNewTri(); }, [&] { return editor(); } },
        { "back", [&] { main->ToUserScreen(); }, [&] { return button (main->userScreen, "Prismara!"); } },
        { "guess a Tri", [&] { main->StartNewGuess(); }, [&] { return answerBox(); } },
        { "the thanks picture gone",
          [&]
          {
              main->ToUserScreen();
              main->ShowThanks();
              press (juce::KeyPress ('x', {}, 'x'));
          },
          [&] { return button (main->userScreen, "Prismara!"); } },
        { "the well-done picture gone",
          [&]
          {
              main->StartNewGuess();
              main->ShowWellDone (0);
              main->ToUserScreen();
              EXPECT_TRUE (main->welldoneScreen.hasKeyboardFocus (false)) << "the picture keeps the keys";
              ClickAt (main->welldoneScreen, { 500, 300 });
          },
          [&] { return button (main->userScreen, "Prismara!"); } },
        { "log-out", [&] { main->LogOut(); }, [&] { return startBox (0); } },
    };

    for (const auto& step : steps)
    {
        step.take();
        PumpFor (100);
        EXPECT_EQ (focused(), step.first())
            << step.transition << ": " << (focused() != nullptr ? typeid (*focused()).name() : "nobody")
            << " has the keys";
    }
}

// Log in with Return, start a guess with Space, give up, and start again: never a click.
TEST_F (KeyboardPlay, ReturnAndSpaceCarryAPlayerFromTheStartScreenThroughAGuessAndBack)
{
    server.reply ("GiveUp.php", "succes\nlighthouse");
    ASSERT_EQ (focused(), startBox (0));
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (focused(), startBox (1)) << "Return in the name box moves on to the password";
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (PumpUntil ([&] { return main->userScreen.isVisible(); }));
    EXPECT_EQ (server.requestsFor ("LogIn.php").size(), 1u);
    ASSERT_EQ (focused(), button (main->userScreen, "Prismara!"));

    press (juce::KeyPress::tabKey);
    ASSERT_EQ (focused(), button (main->userScreen, "Guess a Tri"));
    EXPECT_TRUE (press (juce::KeyPress::spaceKey));
    ASSERT_TRUE (PumpUntil ([&] { return main->guessScreen.isVisible(); }));
    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("GetSomethingToGuess.php").size() == 1; }));
    PumpFor (200);
    EXPECT_EQ (focused(), answerBox());

    // To "Give Up" (Send Answer, then Give Up), and Space presses it.
    press (juce::KeyPress::tabKey);
    press (juce::KeyPress::tabKey);
    ASSERT_EQ (focused(), button (main->guessScreen, "Give Up"));
    press (juce::KeyPress::spaceKey);
    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("GiveUp.php").size() == 1; }));
    PumpFor (200);
    press (juce::KeyPress ('x', {}, 'x')); // the word goes at a key
    ASSERT_TRUE (main->userScreen.isVisible());
    EXPECT_EQ (focused(), button (main->userScreen, "Prismara!")) << "the user screen has the keys after a give-up";

    press (juce::KeyPress::spaceKey);
    EXPECT_TRUE (main->triScreen.isVisible());
}

// Space presses the button that has the keys, as Return does, on every screen but the Tri
// screen, whose editor takes Space; a tick box ticks.
TEST_F (KeyboardPlay, SpacePressesTheFocusedButtonAsReturnDoes)
{
    auto* toggle = ChildrenOfType<juce::ToggleButton> (main->startScreen)[0];
    toggle->grabKeyboardFocus();
    press (juce::KeyPress::spaceKey);
    EXPECT_TRUE (toggle->getToggleState());
    press (juce::KeyPress::returnKey);
    EXPECT_FALSE (toggle->getToggleState());

    button (main->startScreen, "Log In")->grabKeyboardFocus();
    press (juce::KeyPress::spaceKey);
    ASSERT_TRUE (PumpUntil ([&] { return main->userScreen.isVisible(); }));

    button (main->userScreen, "Log Out")->grabKeyboardFocus();
    press (juce::KeyPress::spaceKey);
    EXPECT_TRUE (main->startScreen.isVisible());
}

} // namespace prismara
