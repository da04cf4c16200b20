/*
 * Follows the main component from screen to screen and checks both what is visible and which
 * requests reach a scripted server. Requests arrive in the background, so the tests run the
 * message loop until an expected count is reached, or for a fixed time when nothing should come.
 * Several tests end the component's life in an inner block, because closing it is itself the step
 * under test.
 */
#include <gtest/gtest.h>

#include "App/MainComponent.h"
#include "MessageLoop.h"
#include "ScopedBaseURL.h"
#include "ScriptedServer.h"

namespace prismara
{

namespace
{
/** Which main screen is showing, by name, checking that exactly one is. */
std::string VisibleMainScreen (MainContentComponent& main)
{
    // Joins the names of all visible screens: two at once give "start+user" and none gives an
    // empty string, so neither can equal the single name a test expects.
    std::string visible;

    for (auto [name, screen] :
         std::initializer_list<std::pair<const char*, juce::Component*>>{ { "start", &main.startScreen },
                                                                          { "user", &main.userScreen },
                                                                          { "tri", &main.triScreen },
                                                                          { "guess", &main.guessScreen } })
        if (screen->isVisible())
            visible += visible.empty() ? name : std::string ("+") + name;

    return visible;
}
} // namespace

// Holds no main component, unlike a fixture that builds one up front: each test creates its own,
// so it can prepare a reply first or close the component midway. The server outlives it and can
// still be asked what arrived.
class ScreenFlow : public ::testing::Test
{
protected:
    ScriptedServer server;
    ScopedBaseURL baseURL{ server.baseURL() };
};

TEST_F (ScreenFlow, StartsOnTheStartScreenAndChecksTheVersion)
{
    MainContentComponent main;

    EXPECT_EQ (VisibleMainScreen (main), "start");
    EXPECT_EQ (main.getWidth(), 1024);
    EXPECT_EQ (main.getHeight(), 576);
    EXPECT_TRUE (PumpUntil ([&] { return server.requestsFor ("VersionCheck.php").size() == 1; }));
}

TEST_F (ScreenFlow, EveryTransitionShowsExactlyOneMainScreen)
{
    MainContentComponent main;

    main.LoginSucceededForUsername ("Ann");
    EXPECT_EQ (VisibleMainScreen (main), "user");
    EXPECT_EQ (main.username, "Ann");

    main.StartNewTri();
    EXPECT_EQ (VisibleMainScreen (main), "tri");

    main.ToUserScreen();
    EXPECT_EQ (VisibleMainScreen (main), "user");

    main.StartNewGuess();
    EXPECT_EQ (VisibleMainScreen (main), "guess");

    // The picture is shown before the switch, to check that changing the main screen beneath does
    // not hide it.
    main.ShowWellDone (0);
    main.ToUserScreen();
    EXPECT_EQ (VisibleMainScreen (main), "user");
    EXPECT_TRUE (main.welldoneScreen.isVisible());

    main.ShowThanks();
    EXPECT_EQ (VisibleMainScreen (main), "user") << "a picture leaves the main screens as they are";
    EXPECT_TRUE (main.thanksScreen.isVisible());

    main.LogOut();
    EXPECT_EQ (VisibleMainScreen (main), "start");
    EXPECT_EQ (main.username, "Ann") << "the name is kept after a log-out";
}

TEST_F (ScreenFlow, ShowingTheUserScreenAgainSendsNoNewStatisticsRequests)
{
    MainContentComponent main;
    main.LoginSucceededForUsername ("Ann");
    // Waits for the first login's statistics to be requested, so that a late first request is not
    // mistaken for a repeated one.
    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("GetGuessStats.php").size() == 1; }));

    main.ToUserScreen();
    // A request that should not come cannot be waited for, so the loop runs for 200 ms to give an
    // unwanted one time to arrive.
    PumpFor (200);
    EXPECT_EQ (server.requestsFor ("GetTriStats.php").size(), 1u);

    // Leaving for another main screen and coming back does ask again, which takes the count from 1
    // to 2.
    main.StartNewGuess();
    main.ToUserScreen();
    EXPECT_TRUE (PumpUntil ([&] { return server.requestsFor ("GetTriStats.php").size() == 2; }));
}

TEST_F (ScreenFlow, LogOutSendsNameAndDeviceIdThenChecksTheVersionAgain)
{
    MainContentComponent main;
    // The check made at the start must be in before logging out, so that the second one counted
    // below belongs to the log-out.
    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("VersionCheck.php").size() == 1; }));
    main.LoginSucceededForUsername ("Ann Smith");

    main.LogOut();

    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("LogOut.php").size() == 1; }));
    const auto logOut = server.requestsFor ("LogOut.php")[0];
    // Fatal, since the fields are then read by index; their order is part of what is checked.
    ASSERT_EQ (logOut.form.size(), 2u);
    EXPECT_EQ (logOut.form[0].first, "username");
    EXPECT_EQ (logOut.form[0].second, "Ann Smith");
    EXPECT_EQ (logOut.form[1].first, "deviceid");
    // An empty string would pass this test too, so the length check that follows is needed as
    // well.
    EXPECT_EQ (juce::String (logOut.form[1].second).containsOnly ("0123456789abcdef"), true);
    EXPECT_EQ (logOut.form[1].second.size(), 32u);
    EXPECT_TRUE (PumpUntil ([&] { return server.requestsFor ("VersionCheck.php").size() == 2; }));
}

TEST_F (ScreenFlow, ClosingLogsOutOnlyWhenSomebodyIsLoggedIn)
{
    {
        // Destroyed at the closing brace, with nobody ever logged in.
        MainContentComponent main;
    }
    PumpFor (300);
    EXPECT_TRUE (server.requestsFor ("LogOut.php").empty());

    {
        MainContentComponent main;
        main.LoginSucceededForUsername ("Ann");
        main.StartNewTri();
    }
    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("LogOut.php").size() == 1; }));
    EXPECT_EQ (server.requestsFor ("LogOut.php")[0].field ("username"), "Ann");
}

TEST_F (ScreenFlow, TheLogOutQueuedAsTheGameClosesIsSentEvenBehindAnotherUnderWay)
{
    // The slow reply keeps the first log-out under way for 300 ms, long enough for the component
    // to close with a second one waiting behind it.
    server.replyWith ("LogOut.php",
                      [] (const RecordedRequest&)
                      {
                          juce::Thread::sleep (300);
                          return std::string ("succes");
                      });

    {
        MainContentComponent main;
        main.LoginSucceededForUsername ("Ann");
        main.LogOut();
        // Makes sure Ann's request has reached the server before Bea logs in, which fixes the
        // order of the two.
        ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("LogOut.php").size() == 1; }));
        main.LoginSucceededForUsername ("Bea");
    } // closes while Ann's log-out is still answered

    // Read without running the message loop first: Bea's request must already have arrived by the
    // time the component's destruction is over.
    const auto logOuts = server.requestsFor ("LogOut.php");
    ASSERT_EQ (logOuts.size(), 2u);
    EXPECT_EQ (logOuts[1].field ("username"), "Bea");
}

} // namespace prismara
