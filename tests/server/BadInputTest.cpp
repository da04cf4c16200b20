// Malformed, hostile and oversized requests are refused with a readable text and change nothing.
#include "BackendNames.h"
#include "GameFixture.h"
#include "common/TriFormat.h"

namespace prismara::test
{
namespace
{

// Each test begins with the player "maker" logged in and one Tri of theirs stored. Tests of
// refusals that must leave no trace take state() first, send their bad requests, and compare it
// with state() afterwards.
class BadInputTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // A skip in the base set-up returns only from that function, so without this check the
        // requests below would still be sent.
        if (IsSkipped())
            return;
        createAndLogIn ("maker");
        subjectId = subject().first;
        triId = upload ("maker", subjectId);
    }

    // What a refusal must never change: the Tris, the attempts and their statistics.
    std::string state()
    {
        // The replies are compared as text, so a change in a count, in the points or in the Tri
        // offered for guessing shows up as a difference.
        return post ("GetTriStats.php", { { "username", "maker" } }).body + "|" +
               post ("GetGuessStats.php", { { "username", "maker" } }).body + "|" +
               post ("GetSomethingToGuess.php", {}).body;
    }

    static void expectRefusal (const Reply& reply, const std::string& what)
    {
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the body begins with "succes", as accepted requests do.
        EXPECT_NE (reply.body.rfind ("succes", 0), 0u) << what << ": " << reply.body;
        EXPECT_GE (reply.status, 400) << what;
        EXPECT_FALSE (reply.body.empty()) << what;
        // A short text without these words shows that neither the oversized input nor a message
        // from the database layer was passed on to the player.
        EXPECT_LT (reply.body.size(), 200u) << what;
        for (const char* leak : { "sqlite", "SQL", "postgres", "pqxx", "exception" })
            EXPECT_EQ (reply.body.find (leak), std::string::npos) << what << ": " << reply.body;
    }

    // A complete guess with one field replaced, so that a refusal can be put down to that field. A
    // field name that is not in the list changes nothing, and the guess goes out with its usual
    // values.
    Fields guess (const std::string& field, const std::string& value)
    {
        Fields fields = { { "username", "maker" }, { "answer", "x" }, { "tri", std::to_string (triId) },
                          { "timespent", "5" },    { "hints", "0" },  { "tries", "0" } };
        for (auto& [name, old] : fields)
            if (name == field)
                old = value;
        return fields;
    }

    long long subjectId = 0;
    long long triId = 0;
};

TEST_P (BadInputTest, MalformedTriDataIsRefusedAndNotStored)
{
    const std::string triangle = "[0.1,0.2,0.3,0.4,0.5,0.6,1,2,3]";
    std::string tooMany = "[1";
    // Counting from 0 up to and including the maximum adds one triangle more than a Tri may hold.
    for (int i = 0; i <= TriFormat::maxTriangles; ++i)
        tooMany += "," + triangle;
    tooMany += "]";
    // Accepted data, as the later tests send it, is a list of the number 1 followed by records of
    // six fractions from 0 to 1 and three whole numbers up to 255. The cases stray from that in
    // small ways: records of eight or ten numbers, 1.5 and -0.1 as fractions, 256 and 1.5 as
    // colours, a number in quotes, and text such as NaN or 01 that JSON does not allow as a
    // number.
    const std::string cases[] = {
        "",
        "not json",
        "{}",
        "[]",
        "[1]",
        "[2," + triangle + "]",
        "[" + triangle + "]",
        "[\"1\"," + triangle + "]",
        "[1,[0.1,0.2,0.3,0.4,0.5,0.6,1,2]]",
        "[1,[0.1,0.2,0.3,0.4,0.5,0.6,1,2,3,4]]",
        "[1,[1.5,0.2,0.3,0.4,0.5,0.6,1,2,3]]",
        "[1,[-0.1,0.2,0.3,0.4,0.5,0.6,1,2,3]]",
        "[1,[0.1,0.2,0.3,0.4,0.5,0.6,256,2,3]]",
        "[1,[0.1,0.2,0.3,0.4,0.5,0.6,1.5,2,3]]",
        "[1,[0.1,0.2,0.3,0.4,0.5,0.6,\"1\",2,3]]",
        "[1,[[0.1],0.2,0.3,0.4,0.5,0.6,1,2,3]]",
        "[1," + triangle + "] trailing",
        "[1," + triangle + ",]",
        "[1,[NaN,0.2,0.3,0.4,0.5,0.6,1,2,3]]",
        "[1,[01,0.2,0.3,0.4,0.5,0.6,1,2,3]]",
        tooMany,
    };
    const auto before = state();
    for (const auto& data : cases)
        expectRefusal (post ("UploadTri.php",
                             { { "username", "maker" }, { "answer", std::to_string (subjectId) }, { "data", data } }),
                       data.substr (0, 60));
    // One comparison after the whole batch is enough, since a single stored Tri would already
    // change the count in the statistics.
    EXPECT_EQ (state(), before);
}

TEST_P (BadInputTest, TriDataWithAnySpacingIsStoredOnOneLine)
{
    // Besides the spaces and line breaks, this holds the bounds 0, 1 and 255 and a fraction
    // written as 1.0e0, all of which must be accepted.
    const auto reply = post ("UploadTri.php", { { "username", "maker" },
                                                { "answer", std::to_string (subjectId) },
                                                { "data", "[ 1 ,\n [0.5, 0.5, 1, 0,\r\n 0, 1.0e0, 0, 255, 7] ]" } });
    ASSERT_EQ (reply.body.rfind ("succes\n", 0), 0u) << reply.body;
    // "succes\n" is seven characters long, so the rest of the reply is the new Tri's number. The
    // guess "x" is wrong, hence the 0, but getting an answer proves that the Tri was stored.
    EXPECT_EQ (post ("TakeAGuess.php", guess ("tri", reply.body.substr (7))).body, "succes\n0");
}

TEST_P (BadInputTest, BadGuessFieldsAreRefusedAndNotRecorded)
{
    // Numbers must be plain, whole and not negative, so 1e3 and 1.5 fail as well as -1. 999999 is
    // well formed but names no Tri here. C3 opens a two-byte UTF-8 character that 28 cannot
    // finish, and the last answer is refused for its 1001 characters.
    const std::pair<std::string, std::string> cases[] = {
        { "tri", "0" },           { "tri", "999999" },
        { "tri", "abc" },         { "tri", "-1" },
        { "tri", "1 OR 1=1" },    { "timespent", "-1" },
        { "timespent", "1e3" },   { "timespent", "99999999999" },
        { "timespent", "" },      { "hints", "x" },
        { "tries", "-3" },        { "tries", "1.5" },
        { "answer", "\xC3\x28" }, { "answer", std::string (1001, 'a') },
    };
    const auto before = state();
    for (const auto& [field, value] : cases)
        expectRefusal (post ("TakeAGuess.php", guess (field, value)), field + "=" + value.substr (0, 20));
    EXPECT_EQ (state(), before);
}

TEST_P (BadInputTest, MissingAndRepeatedFieldsAreRefused)
{
    const auto before = state();
    expectRefusal (post ("UploadTri.php", { { "username", "maker" }, { "answer", std::to_string (subjectId) } }),
                   "missing data");
    expectRefusal (post ("UploadTri.php", { { "username", "maker" },
                                            { "answer", std::to_string (subjectId) },
                                            { "data", smallTri() },
                                            { "data", smallTri() } }),
                   "repeated data");
    expectRefusal (post ("TakeAGuess.php", { { "username", "maker" }, { "answer", "x" } }), "missing tri");
    expectRefusal (post ("CreateUser.php", { { "username", "a1" }, { "username", "a2" }, { "password", "secret99" } }),
                   "repeated username");
    // Sent as a raw body because encoding the fields would escape the percent signs: %zz is not a
    // valid escape, and %00 in the next request decodes to a NUL character.
    expectRefusal (server->postRaw ("LogIn.php", "username=maker&password=%zz&deviceid=d"), "broken escape");
    expectRefusal (server->postRaw ("TakeAGuess.php", "username=maker&answer=a%00b&tri=1&timespent=1&hints=0&tries=0"),
                   "NUL in answer");
    EXPECT_EQ (state(), before);
}

TEST_P (BadInputTest, InvalidUtf8AndControlCharactersInNamesAreRefused)
{
    // The bytes FF and C0 never occur in valid UTF-8. The last name needs its length of 8 spelled
    // out, because a string built from the bare literal would end at the NUL and be the harmless
    // "nul".
    for (const std::string name : { std::string ("bad\xFF name"), std::string ("\xC0\xAF\xC0\xAF"),
                                    std::string ("line\nbreak"), std::string ("nul\0name", 8) })
        expectRefusal (post ("CreateUser.php", { { "username", name }, { "password", "secret99" } }), "name");
    expectRefusal (
        post ("LogIn.php", { { "username", "bad\xFF name" }, { "password", "secret99" }, { "deviceid", "d" } }),
        "log-in name");
    expectRefusal (post ("GetTriStats.php", { { "username", "bad\xFF name" } }), "statistics name");
}

TEST_P (BadInputTest, SqlMetacharactersAreOrdinaryText)
{
    const std::string name = "x'); DROP TABLE users; --";
    createAndLogIn (name);
    // The name has to come through being stored, logged in with and looked up again, and the new
    // player has zeros throughout.
    EXPECT_EQ (post ("GetTriStats.php", { { "username", name } }).body,
               "succesTri\nCreated: 0\nSolved: 0\nAvg Time: n/a\nPoints: 0");
    EXPECT_EQ (post ("TakeAGuess.php", guess ("answer", "' OR '1'='1")).body, "succes\n0");
    EXPECT_EQ (post ("LogIn.php", { { "username", "maker" }, { "password", "secret99" }, { "deviceid", "d" } }).body,
               "succes");
    // If the quote could end the name inside a query, the dashes would turn the rest into a
    // comment and "maker" would be found.
    expectRefusal (post ("LogIn.php", { { "username", "maker' --" }, { "password", "x" }, { "deviceid", "d" } }),
                   "comment");
}

TEST_P (BadInputTest, OversizedBodiesAndFieldsAreRefusedAtOnce)
{
    const auto before = state();
    // 1 << 20 makes a name of 1 048 576 bytes, which is turned away for the size of the request
    // and not for the name.
    const auto huge =
        post ("CreateUser.php", { { "username", std::string (1 << 20, 'a') }, { "password", "secret99" } });
    EXPECT_EQ (huge.status, 413);
    EXPECT_EQ (huge.body, "The request is too large");
    expectRefusal (post ("CreateUser.php", { { "username", std::string (100000, 'a') }, { "password", "secret99" } }),
                   "100 KB name");
    expectRefusal (
        post ("LogIn.php", { { "username", "maker" }, { "password", std::string (100000, 'a') }, { "deviceid", "d" } }),
        "100 KB password");
    // One byte longer than any Tri may be, in characters that form encoding leaves alone.
    const std::string head = "[1,[0.", tail = ",0.2,0.3,0.4,0.5,0.6,1,2,3]]";
    // The padding digits only lengthen one fraction, 0.111..., so the data is well formed and
    // exactly one byte over the maximum. Nothing but its length can be the reason for the refusal.
    const auto tooLarge = head + std::string (TriFormat::maxBytes + 1 - head.size() - tail.size(), '1') + tail;
    const auto reply = post (
        "UploadTri.php", { { "username", "maker" }, { "answer", std::to_string (subjectId) }, { "data", tooLarge } });
    EXPECT_EQ (reply.body, "The Tri data is too large");
    EXPECT_EQ (state(), before);
}

TEST_P (BadInputTest, AFullSizeTriPasses)
{
    // As many triangles as a Tri may hold, each as long as the editor writes one: fractions of
    // "0." and 20 digits, three-digit colours, ", " between the numbers.
    const std::string fraction = "0.00208333333333333322";
    std::string record = "[" + fraction;
    for (int i = 1; i < 6; ++i)
        record += ", " + fraction;
    record += ", 255, 255, 255]";
    // The record has 1 + 6 * 22 + 5 * 2 + 16 = 159 characters, and the ", " in front of it makes
    // 161.
    ASSERT_EQ (record.size() + 2, TriFormat::maxRecordBytes);
    std::string data = "[1";
    for (int i = 0; i < TriFormat::maxTriangles; ++i)
        data += ", " + record;
    data += "]";
    // "[1" and "]" add three bytes to the records. If either size constant changes without the
    // other, this stops the test before the upload.
    ASSERT_EQ (data.size(), TriFormat::maxBytes);
    const auto reply =
        post ("UploadTri.php", { { "username", "maker" }, { "answer", std::to_string (subjectId) }, { "data", data } });
    EXPECT_EQ (reply.body.rfind ("succes\n", 0), 0u) << reply.body;
}

PRISMARA_ON_BOTH_BACKENDS (BadInputTest);

} // namespace
} // namespace prismara::test
