// Which Tri "GetSomethingToGuess.php" hands out: never a lone player's own or solved ones,
// and spread over the pool with the little-solved ones favoured.
#include "BackendNames.h"
#include "GameFixture.h"

#include <map>
#include <set>

namespace prismara::test
{
namespace
{

// Requests for a Tri carry no user name, so the server can tell who asks only by the sessions at
// the address. The tests therefore control who seems to be asking by choosing where players log
// in.
class TriChoiceTest : public GameFixture
{
protected:
    // A player whose only sessions are at the address.
    void joinFrom (const std::string& address, const std::string& name)
    {
        // A failed ASSERT_EQ leaves only this helper; the calling test is marked as failed but
        // goes on.
        ASSERT_EQ (
            server->postFrom (address, "CreateUser.php", { { "username", name }, { "password", "secret99" } }).body,
            "succes");
        ASSERT_EQ (server
                       ->postFrom (address, "LogIn.php",
                                   { { "username", name }, { "password", "secret99" }, { "deviceid", "d" } })
                       .body,
                   "succes");
    }

    long long uploadFrom (const std::string& address, const std::string& name)
    {
        // Each a Tri of its own, as the current client sends them.
        static int uploads = 0;
        const auto reply = server->postFrom (address, "UploadTri.php",
                                             { { "username", name },
                                               { "answer", std::to_string (subjectId) },
                                               { "data", smallTri() },
                                               { "uploadid", std::to_string (++uploads) } });
        // rfind with position 0 looks only at the start, so this checks for a prefix.
        EXPECT_EQ (reply.body.rfind ("succes\n", 0), 0u) << reply.body;
        // The prefix "succes\n" is 7 characters, so "succes\n42" gives 42. A reply with nothing
        // after it gives 0, since stoll throws on empty text.
        return reply.body.size() > 7 ? std::stoll (reply.body.substr (7)) : 0;
    }

    // Returns the reply body whole: "succes\n1" for a right answer and "succes\n0" for a wrong
    // one.
    std::string answerFrom (const std::string& address, const std::string& name, long long triId,
                            const std::string& answer)
    {
        return server
            ->postFrom (address, "TakeAGuess.php",
                        { { "username", name },
                          { "answer", answer },
                          { "tri", std::to_string (triId) },
                          { "timespent", "9" },
                          { "hints", "0" },
                          { "tries", "1" } })
            .body;
    }

    // How often each Tri was handed out to the address in the given number of requests.
    std::map<long long, int> handedOut (const std::string& address, int requests)
    {
        std::map<long long, int> counts;
        for (int i = 0; i < requests; ++i)
        {
            const auto reply = server->postFrom (address, "GetSomethingToGuess.php", {});
            EXPECT_EQ (reply.body.rfind ("succes\n", 0), 0u) << reply.body;
            // The id runs from position 7 to the next line break: in "succes\n42\n..." the break
            // is at 9, so two characters are read.
            const auto idEnd = reply.body.find ('\n', 7);
            if (reply.body.size() > 7 && idEnd != std::string::npos)
                ++counts[std::stoll (reply.body.substr (7, idEnd - 7))];
        }
        return counts;
    }

    // Drops the counts, so a test can compare which Tris came up without regard to how often.
    static std::set<long long> idsOf (const std::map<long long, int>& counts)
    {
        std::set<long long> ids;
        for (const auto& entry : counts)
            ids.insert (entry.first);
        return ids;
    }

    void SetUp() override
    {
        GameFixture::SetUp();
        // A skip inside the base's SetUp returns only from there, so without this check the lines
        // below would still ask for a subject.
        if (IsSkipped())
            return;
        const auto chosen = subject();
        subjectId = chosen.first;
        word = chosen.second;
    }

    // The subject that the uploads in these tests are made for, and the word that solves them.
    // Both are set in SetUp.
    long long subjectId = 0;
    std::string word;
    // Several players log in at home, while alone has just those that joinFrom puts there.
    const std::string home = "127.0.0.1";
    const std::string alone = "127.0.0.7";
};

TEST_P (TriChoiceTest, APlayerAloneOnTheAddressNeverGetsTheirOwnSolvedOrGivenUpTris)
{
    createAndLogIn ("maker");
    // Has no Tri and gives no answer; a second player's session is what keeps the address from
    // counting as a lone player's.
    createAndLogIn ("other");
    const auto solved = uploadFrom (home, "maker");
    const auto answeredWrong = uploadFrom (home, "maker");
    const auto untouched = uploadFrom (home, "maker");
    const auto givenUp = uploadFrom (home, "maker");
    joinFrom (alone, "solo");
    const auto own = uploadFrom (alone, "solo");
    ASSERT_EQ (answerFrom (alone, "solo", solved, word), "succes\n1");
    // A wrong answer does not rule a Tri out, so this one is still expected below, unlike the
    // solved and the given-up one.
    ASSERT_EQ (answerFrom (alone, "solo", answeredWrong, "not it"), "succes\n0");
    ASSERT_EQ (
        server->postFrom (alone, "GiveUp.php", { { "username", "solo" }, { "tri", std::to_string (givenUp) } }).body,
        "succes\n" + word);

    // The choice is random, so it takes many requests to see every candidate. Equal sets show both
    // that each allowed Tri came up and that no other did.
    EXPECT_EQ (idsOf (handedOut (alone, 60)), (std::set<long long>{ answeredWrong, untouched }));
    // Where several players are, any Tri may come up.
    EXPECT_EQ (idsOf (handedOut (home, 120)), (std::set<long long>{ solved, answeredWrong, untouched, givenUp, own }));
}

TEST_P (TriChoiceTest, APlayerAloneWhoHasSeenEveryTriIsToldSoUntilSomeoneJoins)
{
    joinFrom (alone, "solo");
    const auto own = uploadFrom (alone, "solo");
    // The only Tri is the lone player's own, so nothing is left to hand out.
    const auto reply = server->postFrom (alone, "GetSomethingToGuess.php", {});
    EXPECT_EQ (reply.status, 404);
    EXPECT_EQ (reply.body, "You have seen every Tri there is, why not make one?");
    joinFrom (alone, "friend");
    // With a second session at the address the server can no longer tell who asks, so the same Tri
    // now comes up, even though one of the two made it.
    EXPECT_EQ (idsOf (handedOut (alone, 3)), (std::set<long long>{ own }));
}

TEST_P (TriChoiceTest, TheSharedGuestAccountIsNotTreatedAsOnePlayer)
{
    const std::string guestPlace = "127.0.0.9";
    ASSERT_EQ (server
                   ->postFrom (guestPlace, "LogIn.php",
                               { { "username", "Anonymous" }, { "password", "417" }, { "deviceid", "d" } })
                   .body,
               "succes");
    const auto guestsTri = uploadFrom (guestPlace, "Anonymous");
    // The guest is alone at this address and made the only Tri, which would get an ordinary player
    // the 404 of the test above. The guest gets the Tri, as many people share that account.
    EXPECT_EQ (idsOf (handedOut (guestPlace, 3)), (std::set<long long>{ guestsTri }));
}

TEST_P (TriChoiceTest, GuessersSpreadOverThePoolAndMuchSolvedTrisComeUpLess)
{
    createAndLogIn ("maker");
    std::vector<long long> tris;
    for (int i = 0; i < 5; ++i)
        tris.push_back (upload ("maker", subjectId));
    const auto muchSolved = tris.front();
    // Three different players each solve the first Tri once, and the other four stay unsolved.
    for (const char* solver : { "s1", "s2", "s3" })
    {
        createAndLogIn (solver);
        ASSERT_EQ (answerFrom (home, solver, muchSolved, word), "succes\n1");
    }

    // The weights add up to 4 × 1 + 1/4 = 4.25, so of 200 draws the much solved Tri gets about 200
    // × 0.25 / 4.25, or 12.
    const auto counts = handedOut (home, 200);
    // Stops the test if a Tri never came up, because counts.at() below would throw for it.
    ASSERT_EQ (idsOf (counts), (std::set<long long> (tris.begin(), tris.end())));
    // Weights 1/4 against 1: about 12 against 47 each, far apart for 200 draws.
    for (const auto id : tris)
        if (id != muchSolved)
            EXPECT_LT (counts.at (muchSolved), counts.at (id)) << id;
}

PRISMARA_ON_BOTH_BACKENDS (TriChoiceTest);

} // namespace
} // namespace prismara::test
