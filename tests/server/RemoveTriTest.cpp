// An operator removes a Tri beside a running server: it leaves the pool, the statistics no
// longer count it, and a guess sent to it later is refused as a Tri that does not exist.
#include "AdminProcess.h"
#include "BackendNames.h"
#include "ProcessFixture.h"

#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

// Each test starts the server itself and then works on its storage from two sides: through posts
// to the server and through the admin command line.
class RemoveTriTest : public ProcessFixture
{
protected:
    // An empty argument is left out rather than passed on as an empty word, for commands such as
    // list-tris that take none.
    AdminProcess::Finished admin (const std::string& command, const std::string& argument) const
    {
        std::vector<std::string> arguments{ command };
        if (! argument.empty())
            arguments.push_back (argument);
        // The admin command gets the fixture's storage arguments, so that it works on the storage
        // the running server uses.
        const auto storage = storageArguments();
        arguments.insert (arguments.end(), storage.begin(), storage.end());
        return AdminProcess::run (arguments);
    }

    std::string upload (const std::string& maker, const std::string& subjectId) const
    {
        // Each a Tri of its own, as the current client sends them.
        static int uploads = 0;
        // The counter is static, so the number keeps rising across the tests of this program and
        // no upload repeats an earlier uploadid.
        const auto reply = post ("UploadTri.php", { { "username", maker },
                                                    { "answer", subjectId },
                                                    { "data", "[1,[0.25,0.5,0.75,0.5,0.5,1,255,128,0]]" },
                                                    { "uploadid", std::to_string (++uploads) } });
        EXPECT_EQ (reply.status, 200) << reply.body;
        // Skips the six letters of "succes" and one separator, leaving the new Tri's id. The check
        // above does not stop the test, so a body shorter than seven characters makes substr throw
        // std::out_of_range.
        return reply.body.substr (7);
    }

    // The seconds are sent as the time spent and come back in the averages, so each caller picks
    // values whose mean tells which guesses were counted.
    Reply guess (const std::string& triId, const std::string& answer, const std::string& seconds) const
    {
        return post ("TakeAGuess.php", { { "username", "guesser" },
                                         { "answer", answer },
                                         { "tri", triId },
                                         { "timespent", seconds },
                                         { "hints", "0" },
                                         { "tries", "0" } });
    }
};

TEST_P (RemoveTriTest, ARemovedTriLeavesThePoolAndTheStatisticsAndALateGuessIsRefusedClearly)
{
    start();
    // ASSERT rather than EXPECT, because the uploads and guesses below need both users.
    for (const auto* name : { "maker", "guesser" })
        ASSERT_EQ (post ("CreateUser.php", { { "username", name }, { "password", "secret99" } }).body, "succes");
    const auto subject = post ("GetSubject.php", {}).body;
    // The reply has the form "succes,3,cherry". The search from position 7 finds the second comma
    // at 8, so the id is the one character "3" and the word starts at 9.
    const auto subjectId = subject.substr (7, subject.find (',', 7) - 7);
    const auto word = subject.substr (subject.find (',', 7) + 1);
    const auto removed = upload ("maker", subjectId);
    // Of another subject (apple and banana come first in the shipped list), so that its solve
    // scores on its own.
    const auto [keptSubjectId, keptWord] = subjectId == "1" ? std::pair<std::string, std::string> ("2", "banana")
                                                            : std::pair<std::string, std::string> ("1", "apple");
    const auto kept = upload ("maker", keptSubjectId);
    // The server now knows the removed Tri's subject and judges answers to it without reading it.
    EXPECT_EQ (guess (removed, word, "20").body, "succes\n1");
    EXPECT_EQ (guess (kept, keptWord, "40").body, "succes\n1");
    // The solves took 20 and 40 seconds, which makes the average 30. The 24 points fall to 12
    // below, once one of the two solves is gone.
    EXPECT_EQ (post ("GetTriStats.php", { { "username", "maker" } }).body,
               "succesTri\nCreated: 2\nSolved: 2\nAvg Time: 30 s\nPoints: 24");

    // The server keeps running during the removal, so the checks below also cover whatever it
    // remembers from the earlier guesses.
    const auto removal = admin ("remove-tri", removed);
    EXPECT_EQ (removal.exitStatus, 0) << removal.errors;
    EXPECT_EQ (removal.out, "Tri " + removed +
                                " is removed: it is no longer handed out, its answers are deleted, and its maker's"
                                " and solvers' statistics no longer count it\n");

    // The answer is the right word, so a server still judging from memory would reply "succes\n1"
    // here instead of 404.
    const auto late = guess (removed, word, "60");
    EXPECT_EQ (late.status, 404);
    EXPECT_EQ (late.body, "That Tri does not exist");
    // A wrong answer is accepted and judged 0, which shows that the kept Tri still takes guesses.
    // Its 50 seconds must not enter the averages below, which stay at 40.
    EXPECT_EQ (guess (kept, "again", "50").body, "succes\n0");
    // Counted as though the removed Tri had never been made.
    EXPECT_EQ (post ("GetTriStats.php", { { "username", "maker" } }).body,
               "succesTri\nCreated: 1\nSolved: 1\nAvg Time: 40 s\nPoints: 12");
    EXPECT_EQ (post ("GetGuessStats.php", { { "username", "guesser" } }).body,
               "succesGuesses\nSolved: 1\nAvg Time: 40 s\nPoints: 96");
    // Asked several times, so that a removed Tri still in the pool has more chances to turn up.
    // The newline after the id keeps an id of 1 from matching 12.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (post ("GetSomethingToGuess.php", {}).body.rfind ("succes\n" + kept + "\n", 0), 0u);
    const auto listed = admin ("list-tris", "");
    // The newline before and the tab after the id make the search match a whole id at the start of
    // a line, not part of a longer number.
    EXPECT_EQ (listed.out.find ("\n" + removed + "\t"), std::string::npos) << listed.out;
    EXPECT_NE (listed.out.find ("\n" + kept + "\t"), std::string::npos) << listed.out;
}

TEST_P (RemoveTriTest, BadIdsAreRefusedWithAMessage)
{
    start();
    ASSERT_EQ (post ("CreateUser.php", { { "username", "maker" }, { "password", "secret99" } }).body, "succes");
    const auto subject = post ("GetSubject.php", {}).body;
    const auto triId = upload ("maker", subject.substr (7, subject.find (',', 7) - 7));
    // Removed once here, so that the first case below asks for an id that did exist.
    ASSERT_EQ (admin ("remove-tri", triId).exitStatus, 0);

    // Well-formed ids without a Tri are told apart from malformed ones, and a removed Tri reads
    // the same as one never made. The 19-digit number would fit a signed 64-bit integer, yet it is
    // refused for its form, not reported as missing.
    const std::pair<std::string, std::string> refused[] = {
        { triId, "remove-tri: There is no Tri " + triId + "\n" },
        { "99999", "remove-tri: There is no Tri 99999\n" },
        { "0", "remove-tri: A Tri id is a whole number from 1 up, as list-tris shows it\n" },
        { "-3", "remove-tri: A Tri id is a whole number from 1 up, as list-tris shows it\n" },
        { "07", "remove-tri: A Tri id is a whole number from 1 up, as list-tris shows it\n" },
        { "12x", "remove-tri: A Tri id is a whole number from 1 up, as list-tris shows it\n" },
        { "1234567890123456789", "remove-tri: A Tri id is a whole number from 1 up, as list-tris shows it\n" },
    };
    for (const auto& [id, message] : refused)
    {
        const auto outcome = admin ("remove-tri", id);
        EXPECT_EQ (outcome.exitStatus, 1) << id;
        // The refusal goes to the error output alone, so a script reading the normal output gets
        // nothing.
        EXPECT_EQ (outcome.out, "") << id;
        EXPECT_EQ (outcome.errors, message) << id;
    }
}

PRISMARA_ON_BOTH_BACKENDS (RemoveTriTest);

} // namespace
} // namespace prismara::test
