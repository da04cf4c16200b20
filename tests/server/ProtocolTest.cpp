// Every script's success and refusal replies, byte for byte as the client parses them.
#include "BackendNames.h"
#include "GameFixture.h"

#include <regex>

namespace prismara::test
{
namespace
{

class ProtocolTest : public GameFixture
{
};

// The spelling "succes" is part of the protocol: replies throughout these tests begin with it, so
// correcting it on one side would break the exchange.
TEST_P (ProtocolTest, VersionCheckSendsVersionMessageAndLinkOnTheirOwnLines)
{
    const auto reply = post ("VersionCheck.php", {});
    EXPECT_EQ (reply.status, 200);
    EXPECT_EQ (reply.body, "succes\n1.0.0\nPlease update\nhttps://example.org/download");
}

TEST_P (ProtocolTest, AccountsAreCreatedOnceAndLogInWithTheirPassword)
{
    EXPECT_EQ (post ("CreateUser.php", { { "username", "alice" }, { "password", "secret99" } }).body, "succes");
    EXPECT_EQ (post ("CreateUser.php", { { "username", "alice" }, { "password", "other-password" } }).body,
               "Username already taken");
    EXPECT_EQ (post ("LogIn.php", { { "username", "alice" }, { "password", "secret99" }, { "deviceid", "d1" } }).body,
               "succes");
    EXPECT_EQ (
        post ("LogIn.php", { { "username", "alice" }, { "password", "other-password" }, { "deviceid", "d1" } }).body,
        "Wrong username or password");
    // An unknown name gets the very text of a wrong password, so the reply does not tell which
    // names exist.
    EXPECT_EQ (post ("LogIn.php", { { "username", "nobody" }, { "password", "secret99" }, { "deviceid", "d1" } }).body,
               "Wrong username or password");
}

TEST_P (ProtocolTest, GuestAccountExistsWithTheConfiguredPasswordAndCannotBeTaken)
{
    // The guest's password has three characters, fewer than CreateUser accepts, so the length rule
    // must not be applied at log-in.
    EXPECT_EQ (post ("LogIn.php", { { "username", "Anonymous" }, { "password", "417" }, { "deviceid", "d1" } }).body,
               "succes");
    EXPECT_EQ (post ("CreateUser.php", { { "username", "Anonymous" }, { "password", "mine-now-1" } }).body,
               "Username already taken");
}

TEST_P (ProtocolTest, NameAndPasswordLengthsFollowTheClientsChecks)
{
    const std::string tooShort = "Choose 8 or more characters, not your name or a common password";
    struct Case
    {
        std::string name;
        std::string password;
        std::string reply;
    };
    std::string accented250;
    for (int i = 0; i < 250; ++i)
        accented250 += "\xC3\xA9"; // é: 250 characters in 500 bytes
    // Both sides of each limit: one character is too short for a name and two are enough, 250 are
    // accepted and 251 refused. Accented letters take two bytes each, so a limit counted in bytes
    // would wrongly refuse the 500-byte name. For passwords the step is from seven to eight
    // characters. The accepted names all differ, since a repeated one would be answered with
    // "Username already taken".
    const Case cases[] = {
        { "a", "secret99", "Username Too Short" }, { "ab", "secret99", "succes" },
        { accented250, "secret99", "succes" },     { accented250 + "e", "secret99", "Username Too Long" },
        { "carol", "tapestr", tooShort },          { "dave", "tapestry", "succes" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (post ("CreateUser.php", { { "username", c.name }, { "password", c.password } }).body, c.reply)
            << c.name.size() << " bytes of name";
}

TEST_P (ProtocolTest, SubjectReplyIsIdAndWordAfterCommas)
{
    const auto reply = post ("GetSubject.php", {});
    // regex_match has to cover the whole reply, so nothing may follow the word. The id has no
    // leading zero and the word no comma, which leaves exactly three parts when the reply is split
    // at commas.
    EXPECT_TRUE (std::regex_match (reply.body, std::regex ("succes,[1-9][0-9]*,[^,\n]+"))) << reply.body;
}

TEST_P (ProtocolTest, NothingToGuessIsAClearRefusal)
{
    // Nothing has been uploaded in this test, and the refusal is a 404 that still carries a
    // sentence for the player.
    const auto reply = post ("GetSomethingToGuess.php", {});
    EXPECT_EQ (reply.status, 404);
    EXPECT_EQ (reply.body, "There are no Tris to guess yet, why not make one?");
}

TEST_P (ProtocolTest, StatisticsOfANewPlayerMatchTheUserScreensFirstTexts)
{
    createAndLogIn ("erin");
    // No separator stands between "succes" and the heading "Tri". The average is "n/a" rather than
    // 0 while there is no solve to take it from.
    EXPECT_EQ (post ("GetTriStats.php", { { "username", "erin" } }).body,
               "succesTri\nCreated: 0\nSolved: 0\nAvg Time: n/a\nPoints: 0");
    EXPECT_EQ (post ("GetGuessStats.php", { { "username", "erin" } }).body,
               "succesGuesses\nSolved: 0\nAvg Time: n/a\nPoints: 0");
    EXPECT_EQ (post ("GetTriStats.php", { { "username", "ghost" } }).body, "Unknown player");
}

TEST_P (ProtocolTest, WholeGameFromNewAccountsToStatistics)
{
    // A maker creates an account (which logs it in) and uploads a Tri for a subject.
    ASSERT_EQ (post ("CreateUser.php", { { "username", "maker" }, { "password", "secret99" } }).body, "succes");
    const auto [subjectId, word] = subject();
    const auto triId = upload ("maker", subjectId);

    // A guesser is handed that Tri, answers wrong, then right in another case with spaces.
    createAndLogIn ("guesser");
    // The request names no player and the server picks the Tri. The test can expect this id
    // because its own upload is the only one there is. The lines after "succes" are the Tri's id,
    // its maker and its data exactly as uploaded.
    EXPECT_EQ (post ("GetSomethingToGuess.php", {}).body,
               "succes\n" + std::to_string (triId) + "\nmaker\n" + smallTri());
    const auto guess = [&] (const std::string& answer, const std::string& seconds, const std::string& tries)
    {
        return post ("TakeAGuess.php", { { "username", "guesser" },
                                         { "answer", answer },
                                         { "tri", std::to_string (triId) },
                                         { "timespent", seconds },
                                         { "hints", "0" },
                                         { "tries", tries } })
            .body;
    };
    EXPECT_EQ (guess ("definitely not it", "10", "0"), "succes\n0");
    std::string shouted = word;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : shouted)
        c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
    EXPECT_EQ (guess ("  " + shouted + " ", "30", "1"), "succes\n1");

    // Both averages are the 30 seconds of the right answer. The 10 seconds sent with the wrong one
    // do not count, or the average would be 20.
    EXPECT_EQ (post ("GetTriStats.php", { { "username", "maker" } }).body,
               "succesTri\nCreated: 1\nSolved: 1\nAvg Time: 30 s\nPoints: 16");
    EXPECT_EQ (post ("GetGuessStats.php", { { "username", "guesser" } }).body,
               "succesGuesses\nSolved: 1\nAvg Time: 30 s\nPoints: 106");

    // LogOut only succeeds for the device that holds the session, so "device-1" has to be the one
    // createAndLogIn uses when the test names none.
    EXPECT_EQ (post ("LogOut.php", { { "username", "guesser" }, { "deviceid", "device-1" } }).body, "succes");
    // The word is right, yet the reply is the log-in refusal: without a session an answer is not
    // judged at all.
    EXPECT_EQ (guess (word, "40", "0"), "You are not logged in, please log in again");
}

TEST_P (ProtocolTest, AnswersAreJudgedIgnoringCaseAccentsAndSurroundingSpaces)
{
    createAndLogIn ("judge");
    // Subjects are stored in the order of the shipped list, so on a fresh database the
    // first one, apple, has id 1.
    const long long appleId = 1;
    // The maker answers their own Tri here, and answers go on being judged after the first right
    // one, so a single Tri serves all cases.
    const auto triId = upload ("judge", appleId);
    // An accented letter may come as one character, as in \xC3\x81 for a capital A with acute
    // accent, or as a plain letter followed by a combining accent; both must come down to "apple".
    // Spaces and tabs are dropped only at the ends, so "app le" is wrong, and so is the plural.
    const std::pair<std::string, std::string> cases[] = {
        { "apple", "1" },        { "APPLE", "1" },        { " \tApple  ", "1" },
        { "\xC3\x81pple", "1" }, { "appl\xC3\xA9", "1" }, { "a\xCC\x81pple", "1" }, // a + combining acute accent
        { "apples", "0" },       { "app le", "0" }, // a blank answer is refused (FairPlayTest)
    };
    for (const auto& [answer, verdict] : cases)
        EXPECT_EQ (post ("TakeAGuess.php", { { "username", "judge" },
                                             { "answer", answer },
                                             { "tri", std::to_string (triId) },
                                             { "timespent", "1" },
                                             { "hints", "0" },
                                             { "tries", "0" } })
                       .body,
                   "succes\n" + verdict)
            << answer;
}

TEST_P (ProtocolTest, TodaysFormsGetTodaysRepliesButForThePointsInTheStatistics)
{
    createAndLogIn ("maker");
    const auto triId = upload ("maker", shippedSubjectId ("lemon"));
    createAndLogIn ("guesser");
    const auto guess = [&] (const std::string& answer)
    {
        // Each form says "tries" 0, even after wrong answers. The points expected below still lose
        // 3 * 5, so the wrong answers are counted from what the server received, not from this
        // field.
        return post ("TakeAGuess.php", { { "username", "guesser" },
                                         { "answer", answer },
                                         { "tri", std::to_string (triId) },
                                         { "timespent", "5" },
                                         { "hints", "0" },
                                         { "tries", "0" } })
            .body;
    };
    // Close or not, a wrong answer is today's "0" alone: only a client that asks learns more.
    for (const char* wrong : { "lemons", "lemno", "pear" })
        EXPECT_EQ (guess (wrong), "succes\n0") << wrong;
    EXPECT_EQ (guess ("Lemon"), "succes\n1");
    // The one change: the points after the statistics. One guesser with three wrong answers
    // made the Tri 72 hard; 50 + 72 - 3 * 5 = 107 for the guesser, 72 / 4 = 18 for the maker.
    EXPECT_EQ (post ("GetGuessStats.php", { { "username", "guesser" } }).body,
               "succesGuesses\nSolved: 1\nAvg Time: 5 s\nPoints: 107");
    EXPECT_EQ (post ("GetTriStats.php", { { "username", "maker" } }).body,
               "succesTri\nCreated: 1\nSolved: 1\nAvg Time: 5 s\nPoints: 18");
}

TEST_P (ProtocolTest, LogOutEndsOnlyTheSessionOfThatDevice)
{
    createAndLogIn ("frank", "phone");
    // The refused log-out must leave the phone's session alone, which the success of the next
    // request shows. The same request once more then finds no session.
    EXPECT_EQ (post ("LogOut.php", { { "username", "frank" }, { "deviceid", "laptop" } }).body,
               "You were not logged in on this device");
    EXPECT_EQ (post ("LogOut.php", { { "username", "frank" }, { "deviceid", "phone" } }).body, "succes");
    EXPECT_EQ (post ("LogOut.php", { { "username", "frank" }, { "deviceid", "phone" } }).body,
               "You were not logged in on this device");
}

TEST_P (ProtocolTest, PlayersHaveOneSessionButTheGuestHasOnePerDevice)
{
    createAndLogIn ("gina", "phone");
    ASSERT_EQ (
        post ("LogIn.php", { { "username", "gina" }, { "password", "secret99" }, { "deviceid", "laptop" } }).body,
        "succes");
    // The log-in on the laptop has replaced the phone's session. Only the failure matters here;
    // the exact refusal is checked in the test above.
    EXPECT_NE (post ("LogOut.php", { { "username", "gina" }, { "deviceid", "phone" } }).body, "succes");

    for (const char* device : { "phone", "laptop" })
        ASSERT_EQ (
            post ("LogIn.php", { { "username", "Anonymous" }, { "password", "417" }, { "deviceid", device } }).body,
            "succes");
    // Both log-outs succeed, so the guest's second log-in did not end the first, and neither did
    // ending the phone's session end the laptop's.
    EXPECT_EQ (post ("LogOut.php", { { "username", "Anonymous" }, { "deviceid", "phone" } }).body, "succes");
    EXPECT_EQ (post ("LogOut.php", { { "username", "Anonymous" }, { "deviceid", "laptop" } }).body, "succes");
}

TEST_P (ProtocolTest, ANameWithoutASessionCannotUploadOrGuess)
{
    // Account creation logs in from this address until the log-out.
    ASSERT_EQ (post ("CreateUser.php", { { "username", "hank" }, { "password", "secret99" } }).body, "succes");
    const auto triId = upload ("hank", subject().first);
    // The session from CreateUser was opened without a device id, so a log-out naming a device it
    // has not seen still ends it. Sessions opened by LogIn ask for their own device.
    ASSERT_EQ (post ("LogOut.php", { { "username", "hank" }, { "deviceid", "any-device" } }).body, "succes");

    // A player who has logged out and a name that was never created get the same refusal. The Tri
    // in the guess exists, so the missing session is the reason and not an unknown Tri.
    for (const char* name : { "hank", "never-created" })
    {
        const auto uploadReply =
            post ("UploadTri.php",
                  { { "username", name }, { "answer", std::to_string (subject().first) }, { "data", smallTri() } });
        EXPECT_EQ (uploadReply.status, 403);
        EXPECT_EQ (uploadReply.body, "You are not logged in, please log in again");
        const auto guessReply = post ("TakeAGuess.php", { { "username", name },
                                                          { "answer", "x" },
                                                          { "tri", std::to_string (triId) },
                                                          { "timespent", "1" },
                                                          { "hints", "0" },
                                                          { "tries", "0" } });
        EXPECT_EQ (guessReply.body, "You are not logged in, please log in again");
    }
    ASSERT_EQ (post ("LogIn.php", { { "username", "Anonymous" }, { "password", "417" }, { "deviceid", "d" } }).body,
               "succes");
    // Created is still 1, the upload made while logged in: the refused one has left no trace in
    // the statistics.
    EXPECT_EQ (post ("GetTriStats.php", { { "username", "hank" } }).body,
               "succesTri\nCreated: 1\nSolved: 0\nAvg Time: n/a\nPoints: 0");
}

TEST_P (ProtocolTest, RepeatedFailedLogInsAreThrottledPerName)
{
    createAndLogIn ("ivy");
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ (post ("LogIn.php", { { "username", "ivy" }, { "password", "guess" }, { "deviceid", "d" } }).body,
                   "Wrong username or password");
    // The sixth attempt has the right password and is refused all the same, so after five failures
    // the password no longer decides.
    const auto reply = post ("LogIn.php", { { "username", "ivy" }, { "password", "secret99" }, { "deviceid", "d" } });
    EXPECT_EQ (reply.status, 429);
    EXPECT_EQ (reply.body, "Too many failed log-ins, please wait a few minutes and try again");
    // Another name logs in at once from the same machine: failures are counted against the name
    // and not the address.
    EXPECT_EQ (post ("LogIn.php", { { "username", "Anonymous" }, { "password", "417" }, { "deviceid", "d" } }).body,
               "succes");
}

TEST_P (ProtocolTest, UnknownScriptsAndOtherMethodsAreRefusedWithText)
{
    EXPECT_EQ (post ("Nothing.php", {}).body, "There is no such script on this server");
    // The fixture's post can only send POST requests, so the GET needs a client of its own.
    httplib::Client client ("127.0.0.1", server->port());
    const auto result = client.Get ("/GetSubject.php");
    // The result is empty when no response came at all, and the lines below dereference it, so the
    // test has to stop here in that case.
    ASSERT_TRUE (result);
    EXPECT_EQ (result->status, 405);
    EXPECT_EQ (result->get_header_value ("Allow"), "POST");
    EXPECT_EQ (result->body, "This address only takes POST requests");
}

// The tests of a TEST_P suite run only once it is instantiated with parameter values, so the suite
// must be named here as well.
PRISMARA_ON_BOTH_BACKENDS (ProtocolTest);

} // namespace
} // namespace prismara::test
