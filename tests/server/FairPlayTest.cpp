// What no player can earn or lose by accident or on purpose: blank answers, repeated uploads,
// and solving a subject they already know. On both storages.
#include "BackendNames.h"
#include "GameFixture.h"

#include <functional>
#include <set>

namespace prismara::test
{
namespace
{

class FairPlayTest : public GameFixture
{
protected:
    // A server whose limits are small enough to reach in a test.
    void restartWithLimits (const std::function<void (PlayLimitSettings&)>& change)
    {
        auto settings = TestServer::defaultSettings();
        change (settings.limits);
        server.reset();
        server = std::make_unique<TestServer> (GetParam(), dataDirectory(), settings);
    }

    // Two Tris of one subject by two makers, and one of another subject.
    struct SameAndOther
    {
        long long firstLemon, secondLemon, lighthouse;
    };
    SameAndOther uploadTwoLemonsAndALighthouse()
    {
        createAndLogIn ("first");
        createAndLogIn ("second");
        const auto lemon = shippedSubjectId ("lemon");
        return { upload ("first", lemon), upload ("second", lemon), upload ("first", shippedSubjectId ("lighthouse")) };
    }

    Reply answer (const std::string& name, long long triId, const std::string& text)
    {
        return post ("TakeAGuess.php", { { "username", name },
                                         { "answer", text },
                                         { "tri", std::to_string (triId) },
                                         { "timespent", "5" },
                                         { "hints", "0" },
                                         { "tries", "0" } });
    }

    std::string guessStats (const std::string& name)
    {
        return post ("GetGuessStats.php", { { "username", name } }).body;
    }

    std::string makerPoints (const std::string& name)
    {
        const auto stats = post ("GetTriStats.php", { { "username", name } }).body;
        return stats.substr (stats.rfind ('\n') + 1);
    }

    // A player whose only session is at the address.
    void joinFrom (const std::string& address, const std::string& name)
    {
        ASSERT_EQ (
            server->postFrom (address, "CreateUser.php", { { "username", name }, { "password", "secret99" } }).body,
            "succes");
    }

    // The ids of the Tris handed to the address in the given number of requests.
    std::set<long long> handedTo (const std::string& address, int requests)
    {
        std::set<long long> ids;
        for (int i = 0; i < requests; ++i)
        {
            const auto reply = server->postFrom (address, "GetSomethingToGuess.php", {});
            const auto idEnd = reply.body.find ('\n', 7);
            EXPECT_EQ (reply.body.rfind ("succes\n", 0), 0u) << reply.body;
            if (idEnd != std::string::npos)
                ids.insert (std::stoll (reply.body.substr (7, idEnd - 7)));
        }
        return ids;
    }
};

TEST_P (FairPlayTest, BlankAnswersAreRefusedAndCountedNowhere)
{
    // One answer per player and Tri: a blank that took it would leave no room for the right one.
    restartWithLimits (
        [] (PlayLimitSettings& limits)
        {
            limits.answersPerPlayerAndTri = 1;
            limits.answersPerNetworkAndTri = 1;
        });
    createAndLogIn ("maker");
    const auto triId = upload ("maker", shippedSubjectId ("lemon"));
    createAndLogIn ("amy");
    for (const std::string blank : { "", " ", "   ", "\t \n", "\xE3\x80\x80" /* an ideographic space */ })
    {
        const auto refused = answer ("amy", triId, blank);
        EXPECT_EQ (refused.status, 400) << "[" << blank << "]";
        EXPECT_EQ (refused.body, "Please type an answer before sending it") << "[" << blank << "]";
    }
    EXPECT_EQ (runOnDatabase ("SELECT count(*) FROM attempts"), 0);
    EXPECT_EQ (answer ("amy", triId, " lemon ").body, "succes\n1");
    // No wrong try was charged: 50 + difficulty 50, with nothing taken off for 5 s.
    EXPECT_EQ (guessStats ("amy"), "succesGuesses\nSolved: 1\nAvg Time: 5 s\nPoints: 100");
    EXPECT_EQ (runOnDatabase ("SELECT wrong_answers FROM tris"), 0);
}

TEST_P (FairPlayTest, AnUploadSentAgainWithItsIdIsStoredOnceAndAnsweredAsBefore)
{
    restartWithLimits ([] (PlayLimitSettings& limits) { limits.uploadsPerPlayer = 2; });
    createAndLogIn ("maker");
    createAndLogIn ("other");
    const auto subjectId = std::to_string (shippedSubjectId ("lemon"));
    const auto send = [&] (const std::string& maker, const std::string& uploadId, const std::string& data)
    {
        return post ("UploadTri.php",
                     { { "username", maker }, { "answer", subjectId }, { "data", data }, { "uploadid", uploadId } });
    };
    const auto first = send ("maker", "a1", smallTri());
    ASSERT_EQ (first.body.rfind ("succes\n", 0), 0u) << first.body;
    // Repeats take nothing from the upload limit of 2, however often they come.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (send ("maker", "a1", smallTri()).body, first.body);
    // Another id is another Tri, even with the same data; another maker's id is theirs alone.
    const auto second = send ("maker", "a2", smallTri());
    EXPECT_NE (second.body, first.body);
    const auto others = send ("other", "a1", smallTri());
    EXPECT_NE (others.body, first.body);
    EXPECT_EQ (send ("maker", "a3", smallTri()).status, 429);
    EXPECT_EQ (runOnDatabase ("SELECT count(*) FROM tris WHERE maker = 'maker'"), 2);
    EXPECT_EQ (post ("GetTriStats.php", { { "username", "maker" } }).body,
               "succesTri\nCreated: 2\nSolved: 0\nAvg Time: n/a\nPoints: 0");

    for (const std::string bad : { std::string (129, 'x'), std::string ("a\x01") })
    {
        const auto refused = send ("other", bad, smallTri());
        EXPECT_EQ (refused.status, 400);
        EXPECT_EQ (refused.body, "The upload id is not valid");
    }
}

TEST_P (FairPlayTest, AnOldClientsSameTriFromTheSameMakerWithinTheHourIsStoredOnce)
{
    createAndLogIn ("maker");
    createAndLogIn ("other");
    const auto lemon = std::to_string (shippedSubjectId ("lemon"));
    // A client that sends no upload id.
    const auto send = [&] (const std::string& maker, const std::string& subjectId, const std::string& data) {
        return post ("UploadTri.php", { { "username", maker }, { "answer", subjectId }, { "data", data } }).body;
    };
    const auto first = send ("maker", lemon, smallTri());
    ASSERT_EQ (first.rfind ("succes\n", 0), 0u) << first;
    EXPECT_EQ (send ("maker", lemon, smallTri()), first);
    // A different mesh, subject or maker is a new Tri.
    EXPECT_NE (send ("maker", lemon, "[1,[0.25,0.5,0.75,0.5,0.5,1,255,128,1]]"), first);
    EXPECT_NE (send ("maker", std::to_string (shippedSubjectId ("lighthouse")), smallTri()), first);
    EXPECT_NE (send ("other", lemon, smallTri()), first);
    EXPECT_EQ (runOnDatabase ("SELECT count(*) FROM tris"), 4);

    // Made again more than an hour later, it is a new Tri.
    runOnDatabase ("UPDATE tris SET created_at = created_at - 3601");
    EXPECT_NE (send ("maker", lemon, smallTri()), first);
    EXPECT_EQ (runOnDatabase ("SELECT count(*) FROM tris"), 5);
}

TEST_P (FairPlayTest, ASubjectSolvedOrGivenUpEarnsNothingOnAnotherTri)
{
    const auto [firstLemon, secondLemon, lighthouse] = uploadTwoLemonsAndALighthouse();

    createAndLogIn ("solver");
    EXPECT_EQ (answer ("solver", firstLemon, "lemon").body, "succes\n1");
    EXPECT_EQ (guessStats ("solver"), "succesGuesses\nSolved: 1\nAvg Time: 5 s\nPoints: 100");
    createAndLogIn ("quitter");
    EXPECT_EQ (post ("GiveUp.php", { { "username", "quitter" }, { "tri", std::to_string (firstLemon) } }).body,
               "succes\nlemon");
    // Both knew the word: the second lemon is a solve, worth nothing to them or its maker.
    EXPECT_EQ (answer ("solver", secondLemon, "lemon").body, "succes\n1");
    EXPECT_EQ (answer ("quitter", secondLemon, "lemon").body, "succes\n1");
    EXPECT_EQ (guessStats ("solver"), "succesGuesses\nSolved: 2\nAvg Time: 5 s\nPoints: 100");
    EXPECT_EQ (guessStats ("quitter"), "succesGuesses\nSolved: 1\nGiven up: 1\nAvg Time: 5 s\nPoints: 0");
    EXPECT_EQ (makerPoints ("second"), "Points: 0");
    // Another subject scores as ever, and so does the second lemon for someone new to it.
    EXPECT_EQ (answer ("solver", lighthouse, "lighthouse").body, "succes\n1");
    EXPECT_EQ (guessStats ("solver"), "succesGuesses\nSolved: 3\nAvg Time: 5 s\nPoints: 200");
    createAndLogIn ("newcomer");
    EXPECT_EQ (answer ("newcomer", secondLemon, "lemon").body, "succes\n1");
    EXPECT_NE (guessStats ("newcomer"), "succesGuesses\nSolved: 1\nAvg Time: 5 s\nPoints: 0");
    EXPECT_NE (makerPoints ("second"), "Points: 0");
}

TEST_P (FairPlayTest, ATriOfAKnownSubjectIsHandedOutOnlyOnceNoOtherIsLeft)
{
    const auto [firstLemon, secondLemon, lighthouse] = uploadTwoLemonsAndALighthouse();
    struct Case
    {
        const char* name;
        const char* address;
        bool solves; // else gives up
    };
    for (const auto& c : { Case{ "solver", "127.0.0.7", true }, Case{ "quitter", "127.0.0.8", false } })
    {
        SCOPED_TRACE (c.name);
        joinFrom (c.address, c.name);
        const auto tri = std::to_string (firstLemon);
        const auto done = c.solves
                              ? server->postFrom (c.address, "TakeAGuess.php",
                                                  { { "username", c.name },
                                                    { "answer", "lemon" },
                                                    { "tri", tri },
                                                    { "timespent", "5" },
                                                    { "hints", "0" },
                                                    { "tries", "0" } })
                              : server->postFrom (c.address, "GiveUp.php", { { "username", c.name }, { "tri", tri } });
        ASSERT_EQ (done.status, 200) << done.body;
        EXPECT_EQ (handedTo (c.address, 30), std::set<long long>{ lighthouse });
        // Once the lighthouse is given up too, the other lemon is all there is.
        ASSERT_EQ (
            server
                ->postFrom (c.address, "GiveUp.php", { { "username", c.name }, { "tri", std::to_string (lighthouse) } })
                .status,
            200);
        EXPECT_EQ (handedTo (c.address, 10), std::set<long long>{ secondLemon });
    }
}

TEST_P (FairPlayTest, AGuestsGiveUpAndHintsBindThatGuestNotEveryGuest)
{
    createAndLogIn ("maker");
    const auto tri = std::to_string (upload ("maker", shippedSubjectId ("lemon")));
    const std::string quitter = "127.0.0.5", helped = "127.0.0.6", other = "127.0.0.7";
    for (const auto& place : { quitter, helped, other })
        ASSERT_EQ (server
                       ->postFrom (place, "LogIn.php",
                                   { { "username", "Anonymous" }, { "password", "417" }, { "deviceid", place } })
                       .body,
                   "succes");
    const auto ask = [&] (const std::string& place, const char* script) {
        return server->postFrom (place, script, { { "username", "Anonymous" }, { "tri", tri } }).body;
    };
    const auto solve = [&] (const std::string& place)
    {
        return server->postFrom (place, "TakeAGuess.php",
                                 { { "username", "Anonymous" },
                                   { "answer", "lemon" },
                                   { "tri", tri },
                                   { "timespent", "5" },
                                   { "hints", "0" },
                                   { "tries", "0" } });
    };

    EXPECT_EQ (ask (quitter, "GiveUp.php"), "succes\nlemon");
    EXPECT_EQ (ask (helped, "GetHint.php"), "succes\n1\n_ _ _ _ _");
    EXPECT_EQ (ask (helped, "GetHint.php"), "succes\n2\nl _ _ _ _");
    // Each guest's help is their own: the next guest starts with the first hint.
    EXPECT_EQ (ask (other, "GetHint.php"), "succes\n1\n_ _ _ _ _");
    EXPECT_EQ (solve (quitter).status, 409);
    EXPECT_EQ (solve (other).body, "succes\n1");
    // The guest account scored that first solve with the guest's own single hint:
    // 50 + difficulty 60 (one guesser who gave up) - 10.
    EXPECT_EQ (guessStats ("Anonymous"), "succesGuesses\nSolved: 1\nGiven up: 1\nAvg Time: 5 s\nPoints: 100");
}

PRISMARA_ON_BOTH_BACKENDS (FairPlayTest);

} // namespace
} // namespace prismara::test
