/*
 * Checks how the game's server calls turn raw reply texts into typed records, refusals or
 * failures, and which form fields they send. Each test scripts the replies by script name, makes
 * calls with handlers that store what arrives, and pumps the message loop until the reply is
 * there. The fixture points the calls at the scripted server through a base URL.
 */
#include <gtest/gtest.h>

#include "Communication/GameServer.h"
#include "MessageLoop.h"
#include "ScopedBaseURL.h"
#include "ScriptedServer.h"

#include <optional>

namespace prismara
{

namespace
{
/** Waits for the one reply of a request and hands it back. */
template <typename Answer> struct Awaited
{
    std::optional<ServerReply<Answer>> reply;

    // The handler keeps a pointer to this object, so the object must stay where it is and live
    // until the reply has come.
    GameServer::Handler<Answer> handler()
    {
        return [this] (const ServerReply<Answer>& arrived) { reply = arrived; };
    }

    // The reply stays stored, so this can be called again for the same request, as the tests do to
    // read several fields.
    const ServerReply<Answer>& get()
    {
        EXPECT_TRUE (PumpUntil ([this] { return reply.has_value(); }, 15000));
        return *reply;
    }
};

/** What a reply came to, in words, for comparing with a table. */
template <typename Answer, typename Describe>
std::string Outcome (const ServerReply<Answer>& reply, const Describe& describe)
{
    if (const auto* answer = reply.answer())
        return "accepted: " + describe (*answer);

    if (const auto* refusal = reply.refusal())
        return "refused " + std::to_string (refusal->statusCode) + ": " + refusal->sentence.toStdString();

    // Reached when there is neither an answer nor a refusal. It reads the failure without a test,
    // so it relies on a reply holding one of the three.
    return "failed: " + reply.failure()->text().toStdString();
}
} // namespace

// The order of the members matters: the base URL is taken from the server, so the server must be
// built first. Destruction runs the other way, so the calls end before the address and the server
// go.
class GameServerTest : public ::testing::Test
{
protected:
    ScriptedServer server;
    ScopedBaseURL baseURL{ server.baseURL() };
    GameServer gameServer;
};

TEST_F (GameServerTest, EachReplyIsReadIntoItsRecord)
{
    server.reply ("VersionCheck.php", "succes\n1.2.0\nA new version!\nhttps://example.org/get");
    // Nothing separates the success word from the text here. Only the word is taken off, which
    // leaves "Tri" and the line after it.
    server.reply ("GetTriStats.php", "succesTri\nCreated: 3");
    server.reply ("GetSubject.php", "succes,17,lighthouse");
    server.reply ("GetSomethingToGuess.php", "succes\n42\nAnn\n{\"v\":1}");
    // The lines after the success word are read as correct, then close: 0 and 1 give a wrong but
    // close guess. No third line follows, so the points come out as 0.
    server.reply ("TakeAGuess.php", "succes\n0\n1");
    server.reply ("GetHint.php", "succes\n2\nl _ _ _ _");
    server.reply ("GiveUp.php", "succes\nlighthouse");

    Awaited<VersionNews> version;
    Awaited<Statistics> statistics;
    Awaited<Subject> subject;
    Awaited<TriToGuess> tri;
    Awaited<GuessVerdict> verdict;
    Awaited<Hint> hint;
    Awaited<GivenUp> givenUp;
    // All seven calls are made before the first wait. Each has its own holder, so the checks below
    // do not depend on the order of arrival.
    gameServer.checkVersion (version.handler());
    gameServer.getTriStats ("Ann", statistics.handler());
    gameServer.getSubject (subject.handler());
    gameServer.getSomethingToGuess (tri.handler());
    gameServer.takeAGuess ({ "Ann", "tower", 42, 12, 1, 3 }, verdict.handler());
    gameServer.getHint ("Ann", 42, hint.handler());
    gameServer.giveUp ("Ann", 42, givenUp.handler());

    const auto* news = version.get().answer();
    ASSERT_NE (news, nullptr);
    EXPECT_EQ (news->version, "1.2.0");
    EXPECT_EQ (news->message, "A new version!");
    EXPECT_EQ (news->link, "https://example.org/get");
    ASSERT_NE (statistics.get().answer(), nullptr);
    EXPECT_EQ (statistics.get().answer()->text, "Tri\nCreated: 3");
    ASSERT_NE (subject.get().answer(), nullptr);
    EXPECT_EQ (subject.get().answer()->id, 17);
    EXPECT_EQ (subject.get().answer()->word, "lighthouse");
    ASSERT_NE (tri.get().answer(), nullptr);
    EXPECT_EQ (tri.get().answer()->id, 42);
    EXPECT_EQ (tri.get().answer()->maker, "Ann");
    EXPECT_EQ (tri.get().answer()->data, "{\"v\":1}");
    ASSERT_NE (verdict.get().answer(), nullptr);
    EXPECT_FALSE (verdict.get().answer()->correct);
    EXPECT_TRUE (verdict.get().answer()->close);
    EXPECT_EQ (verdict.get().answer()->points, 0) << "a reply without points earned none";
    ASSERT_NE (hint.get().answer(), nullptr);
    EXPECT_EQ (hint.get().answer()->count, 2);
    EXPECT_EQ (hint.get().answer()->text, "l _ _ _ _");
    ASSERT_NE (givenUp.get().answer(), nullptr);
    EXPECT_EQ (givenUp.get().answer()->subject, "lighthouse");

    // The answer's form carries what the player did, in the order the server reads it.
    const auto guess = server.requestsFor ("TakeAGuess.php");
    ASSERT_EQ (guess.size(), 1u);
    // The six values passed in the call fill the fields up to tries. The last two, close and
    // points, are not given by the test and are added on the client's side.
    const std::vector<std::pair<std::string, std::string>> expected{
        { "username", "Ann" }, { "answer", "tower" }, { "tri", "42" },  { "timespent", "12" },
        { "hints", "1" },      { "tries", "3" },      { "close", "1" }, { "points", "1" },
    };
    EXPECT_EQ (guess[0].form, expected);
}

TEST_F (GameServerTest, ARefusalKeepsItsStatusAndSentenceAndAnOutageIsAFailure)
{
    struct Case
    {
        const char* what;
        ScriptedAnswer answer;
        std::string outcome;
    };
    // The log-in accepts the success word only when it stands alone. Other texts are refusals that
    // keep their status, even with 200. An empty body is a refusal with 200 but a failure with
    // 502, where there is no sentence to show.
    const Case cases[] = {
        { "the success word alone", { 200, "text/plain", "succes", "" }, "accepted: " },
        { "more after the success word", { 200, "text/plain", "succes\n7", "" }, "refused 200: succes\n7" },
        { "a refusal", { 403, "text/plain", "Wrong password", "" }, "refused 403: Wrong password" },
        { "an empty reply", { 200, "text/plain", "", "" }, "refused 200: " },
        { "an error without a word",
          { 502, "text/plain", "", "" },
          "failed: Failed to connect, status code = 502: the server gave no reason. Try again later." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        server.answer ("LogIn.php", c.answer);
        // A new holder for each case, as an old one would still have the last reply and end the
        // wait at once.
        Awaited<Accepted> logIn;
        gameServer.logIn ("Ann", "secret", logIn.handler());
        EXPECT_EQ (Outcome (logIn.get(), [] (const Accepted&) { return std::string(); }), c.outcome);
    }

    // A statistics reply may carry text after the success word; the log-in's may not.
    server.answer ("GetGuessStats.php", { 503, "text/plain", "succes but busy", "" });
    Awaited<Statistics> statistics;
    gameServer.getGuessStats ("Ann", statistics.handler());
    // The text decides, not the status: 503 with the success word in front is accepted. The space
    // after the word is kept, hence two spaces after the colon.
    EXPECT_EQ (Outcome (statistics.get(), [] (const Statistics& s) { return s.text.toStdString(); }),
               "accepted:  but busy");

    // Takes the place of the fixture's address for the rest of the test. The expected texts rely
    // on nothing listening on port 1 of this machine.
    ScopedBaseURL nowhere{ juce::URL ("http://127.0.0.1:1/") };
    Awaited<Subject> subject;
    gameServer.getSubject (subject.handler());
    ASSERT_NE (subject.get().failure(), nullptr);
    EXPECT_EQ (subject.get().failure()->cause, RequestFailure::Cause::connectionRefused);
    EXPECT_EQ (subject.get().whyNot(), "Failed to connect, status code = 0: 127.0.0.1:1 refused the connection: no "
                                       "server is running there. Try again later.");
}

// No replies are scripted here, so the test relies on the scripted server accepting scripts it was
// given no reply for.
TEST_F (GameServerTest, LogInAndLogOutSendTheDeviceId)
{
    Awaited<Accepted> logIn, logOut;
    gameServer.logIn ("Ann", "secret", logIn.handler());
    gameServer.logOut ("Ann", logOut.handler());
    ASSERT_NE (logIn.get().answer(), nullptr);
    ASSERT_NE (logOut.get().answer(), nullptr);

    const auto login = server.requestsFor ("LogIn.php");
    const auto logout = server.requestsFor ("LogOut.php");
    ASSERT_EQ (login.size(), 1u);
    ASSERT_EQ (logout.size(), 1u);
    EXPECT_EQ (login[0].field ("password"), "secret");
    EXPECT_EQ (login[0].field ("deviceid").size(), 32u);
    // Both calls must send the same 32-character id; one made anew for each call would fail here.
    EXPECT_EQ (logout[0].field ("deviceid"), login[0].field ("deviceid"));
}

} // namespace prismara
