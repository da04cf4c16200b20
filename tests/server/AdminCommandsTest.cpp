// The operator's commands on the storage a server uses.
#include "BackendNames.h"
#include "BackendTest.h"
#include "TestServer.h"
#include "admin/AdminCommands.h"
#include "game/Refusal.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace prismara::test
{
namespace
{

// What one command left behind: its status and the text of both streams, kept apart so that a test
// can tell a report from a refusal.
struct Outcome
{
    int status;
    std::string out;
    std::string errors;
};

// The commands and the game work on one fresh storage, so a test can run a command and then see
// its effect through a log-in or in the storage itself.
class AdminCommandsTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so it has to be asked for
        // here. The pointers then stay null, which the resets in TearDown accept.
        if (IsSkipped())
            return;
        storage = freshStorage();
        game = std::make_unique<GameService> (*storage, hasher, TestServer::defaultSettings());
        admin = std::make_unique<AdminCommands> (*storage, *game);
    }

    void TearDown() override
    {
        // Taken down in the reverse of the order they were built, since each was handed the ones
        // made before it.
        admin.reset();
        game.reset();
        storage.reset();
        BackendTest::TearDown();
    }

    // The input stands for what the operator types, and nothing reaches the real console.
    Outcome run (const std::string& command, const std::vector<std::string>& arguments, const std::string& input = "")
    {
        std::istringstream in (input);
        std::ostringstream out;
        std::ostringstream errors;
        const int status = admin->run (command, arguments, in, out, errors);
        return { status, out.str(), errors.str() };
    }

    std::string writeFile (const std::string& name, const std::string& content)
    {
        // An output stream creates a file but not its directory.
        std::filesystem::create_directories (dataDirectory());
        const auto path = dataDirectory() + "/" + name;
        // The unnamed stream closes at the end of this statement, so the content is on disk before
        // a command reads it. Binary mode keeps the line ends as given.
        std::ofstream (path, std::ios::binary) << content;
        return path;
    }

    std::unique_ptr<Storage> storage;
    PasswordHasher hasher{ PasswordHasher::Strength::minimal, 1 };
    std::unique_ptr<GameService> game;
    std::unique_ptr<AdminCommands> admin;
};

TEST_P (AdminCommandsTest, ListsPlayersAndTrisWithSolvesAndDifficulty)
{
    storage->tris().addMissingSubjects ({ "apple" });
    storage->accounts().putUser ("maker", "hash");
    storage->accounts().putUser ("amy", "hash");
    // An answer is recorded only for a name with a session at the same address, so this address
    // must match the one given to Answer below.
    storage->accounts().openSession ({ "amy", "d", "10.0.0.1" }, false);
    const auto triId = storage->tris().addTri ("maker", storage->tris().subjects().front().id, "[1]");
    ASSERT_EQ (Answer (*storage, { triId, "amy", "apple", true, 30, 0, 1 }, "10.0.0.1", 0, {}).outcome,
               AttemptOutcome::recorded);

    // Players come in order of name, not of making: maker was stored first but is listed second.
    EXPECT_EQ (run ("list-players", {}).out, "name\tTris made\tsolves\namy\t0\t1\nmaker\t1\t0\n2 players\n");
    // One guesser who solved it in 30 s: 60 % of 1/3 plus 20 % of a quarter.
    const auto tris = run ("list-tris", {});
    EXPECT_EQ (tris.status, 0);
    // The two parts are 20 and 5, which make the 25 in the last column.
    EXPECT_EQ (tris.out, "id\tmaker\tsubject\tguessers\tsolves\tdifficulty\n" + std::to_string (triId) +
                             "\tmaker\tapple\t1\t1\t25\n1 Tri\n");
}

TEST_P (AdminCommandsTest, AResetPasswordWorksFromTheNextLogIn)
{
    // A real hash is needed here because logIn checks the password against it; tests that never
    // log in store a plain word instead.
    storage->accounts().putUser ("amy", hasher.hash ("old password"));
    // The password arrives as input, not as an argument, and its line end is not part of it: the
    // log-in below succeeds without one.
    const auto reset = run ("reset-password", { "amy" }, "new password\n");
    EXPECT_EQ (reset.status, 0);
    EXPECT_EQ (reset.out, "The password of amy is reset; it works from the next log-in\n");
    EXPECT_NO_THROW (game->logIn ("amy", "new password", "device", "10.0.0.1"));
    EXPECT_THROW (game->logIn ("amy", "old password", "device", "10.0.0.1"), Refusal);
}

TEST_P (AdminCommandsTest, ABannedNameCannotLogInOrActAndItsTrisLeaveThePool)
{
    storage->tris().addMissingSubjects ({ "apple" });
    storage->accounts().putUser ("cheat", hasher.hash ("secret99"));
    storage->accounts().putUser ("amy", hasher.hash ("secret99"));
    // Opens the session that the ban has to end.
    game->logIn ("cheat", "secret99", "device", "10.0.0.1");
    const auto triId = storage->tris().addTri ("cheat", storage->tris().subjects().front().id, "[1]");
    // Asks the storage anew at each call, so the same lambda shows the pool before the ban, during
    // it and after it.
    const auto pool = [&]
    {
        std::vector<std::int64_t> ids;
        for (const auto& candidate : storage->tris().guessCandidates (20, 0.0, "", false))
            ids.push_back (candidate.id);
        return ids;
    };
    // Without this check, an empty pool after the ban would prove nothing.
    ASSERT_FALSE (pool().empty());

    EXPECT_EQ (run ("ban", { "cheat" }).out,
               "cheat is banned: their sessions ended, they cannot log in, and their Tris are not handed out\n");
    // Without a session, uploads and answers are refused as from anyone not logged in.
    EXPECT_FALSE (storage->accounts().hasSession ("cheat", "10.0.0.1", 0));
    // The answer itself is right, so only the ended session can be the reason for the refusal.
    EXPECT_EQ (Answer (*storage, { triId, "cheat", "apple", true, 3, 0, 1 }, "10.0.0.1", 0, {}).outcome,
               AttemptOutcome::noSession);
    // Caught by hand because EXPECT_THROW would check the type alone, and a wrong password also
    // raises a Refusal; the text tells the ban apart.
    try
    {
        game->logIn ("cheat", "secret99", "device", "10.0.0.1");
        ADD_FAILURE() << "a banned name logged in";
    }
    catch (const Refusal& refusal)
    {
        EXPECT_STREQ (refusal.what(), "This name is banned from this server");
    }
    EXPECT_TRUE (pool().empty());
    EXPECT_NO_THROW (game->logIn ("amy", "secret99", "device", "10.0.0.2"));

    EXPECT_EQ (run ("unban", { "cheat" }).out, "cheat is no longer banned\n");
    EXPECT_NO_THROW (game->logIn ("cheat", "secret99", "device", "10.0.0.1"));
    // guessCandidates may name one Tri more than once: the only Tri here is expected twice.
    EXPECT_EQ (pool(), (std::vector<std::int64_t>{ triId, triId }));
}

TEST_P (AdminCommandsTest, RemovingATriTakesBackExactlyWhatItCounted)
{
    storage->tris().addMissingSubjects ({ "apple" });
    const auto subjectId = storage->tris().subjects().front().id;
    for (const auto* name : { "maker", "amy", "bob" })
    {
        storage->accounts().putUser (name, "hash");
        storage->accounts().openSession ({ name, "d", "10.0.0.1" }, false);
    }
    const auto gone = storage->tris().addTri ("maker", subjectId, "[1]");
    const auto kept = storage->tris().addTri ("maker", subjectId, "[1]");
    const auto amys = storage->tris().addTri ("amy", subjectId, "[1]");
    // A failed ASSERT leaves only this lambda, not the test, so later answers are still sent.
    const auto answer = [&] (std::int64_t triId, const std::string& guesser, bool correct, std::int64_t seconds)
    {
        // The word and the flag are passed separately and must agree: apple is the subject, pear a
        // wrong answer.
        const Attempt attempt{ triId, guesser, correct ? "apple" : "pear", correct, seconds, 0, 0 };
        ASSERT_EQ (Answer (*storage, attempt, "10.0.0.1", 0, {}).outcome, AttemptOutcome::recorded);
    };
    // The Tri to be removed collects a wrong answer, two solves by others and one by its own
    // maker, so that each kind has to be taken back.
    answer (gone, "amy", false, 4);
    answer (gone, "amy", true, 10);
    answer (gone, "bob", true, 20);
    answer (gone, "maker", true, 1);
    answer (kept, "bob", false, 3);
    answer (kept, "bob", true, 30);
    answer (amys, "bob", true, 5);

    const auto removal = run ("remove-tri", { std::to_string (gone) });
    EXPECT_EQ (removal.status, 0) << removal.errors;

    // What is left counts as though the removed Tri had never been made.
    EXPECT_EQ (run ("list-players", {}).out, "name\tTris made\tsolves\namy\t1\t0\nbob\t0\t2\nmaker\t1\t0\n3 players\n");
    EXPECT_EQ (storage->scores().trisMadeBy ("maker"), 1);
    EXPECT_EQ (storage->scores().solvesOfTrisBy ("maker").solved, 1);
    // Only bob's 30 s on the kept Tri remains. With the removed solves of 10 and 20 s still
    // counted, the average would be 20.
    EXPECT_EQ (storage->scores().solvesOfTrisBy ("maker").averageSeconds, 30.0);
    EXPECT_EQ (storage->scores().solvesOfTrisBy ("amy").averageSeconds, 5.0);
    EXPECT_EQ (storage->scores().solvesBy ("amy").solves.solved, 0);
    // With no solves left, the average is absent rather than zero.
    EXPECT_FALSE (storage->scores().solvesBy ("amy").solves.averageSeconds);
    EXPECT_EQ (storage->scores().solvesBy ("bob").solves.solved, 2);
    // Bob keeps 30 s and 5 s, so 35 / 2 = 17.5; his removed 20 s would have made it about 18.3.
    EXPECT_EQ (storage->scores().solvesBy ("bob").solves.averageSeconds, 17.5);
    const auto keptCounts = storage->tris().triCounts (kept);
    ASSERT_TRUE (keptCounts);
    // Bob answered this Tri twice but is one guesser, and solveSeconds below leaves out the 3 s of
    // his wrong answer.
    EXPECT_EQ (keptCounts->guessers, 1);
    EXPECT_EQ (keptCounts->solves, 1);
    EXPECT_EQ (keptCounts->wrongAnswers, 1);
    EXPECT_EQ (keptCounts->solveSeconds, 30);
    EXPECT_FALSE (storage->tris().triCounts (gone));
    EXPECT_FALSE (storage->tris().tri (gone));
    for (const auto& candidate : storage->tris().guessCandidates (20, 0.0, "", false))
        EXPECT_NE (candidate.id, gone);
    // Bob's session at this address is still open, so the refusal comes from the missing Tri.
    EXPECT_EQ (Answer (*storage, { gone, "bob", "apple", true, 3, 0, 0 }, "10.0.0.1", 0, {}).outcome,
               AttemptOutcome::noSuchTri);
    // The session is checked first.
    EXPECT_EQ (Answer (*storage, { gone, "bob", "apple", true, 3, 0, 0 }, "10.0.0.9", 0, {}).outcome,
               AttemptOutcome::noSession);
}

// Only the start of the error is compared, as some messages go on with details such as a path. The
// status comes last so that most rows can leave it at 1.
struct RefusedCase
{
    const char* command;
    std::vector<std::string> arguments;
    std::string input;
    const char* errorStart;
    // 2 for a command line that cannot be read, 1 for input refused.
    int status = 1;
};

TEST_P (AdminCommandsTest, BadInputIsRefusedWithAMessageAndChangesNothing)
{
    storage->accounts().putUser ("amy", hasher.hash ("old password"));
    storage->accounts().putUser ("Caroline99", hasher.hash ("old password"));
    // The guest must exist, or its rows would be refused as an unknown player instead.
    storage->accounts().putUser ("Anonymous", hasher.hash ("417"));
    // The first line of both files is usable, so a command that added subjects while still reading
    // would leave pear behind and fail the last check.
    const auto badSubjects = writeFile ("bad.txt", "pear\nfig, plum\n");
    const auto longSubject = writeFile ("long.txt", "pear\n" + std::string (101, 'o') + "\n");
    // The rows keep bare pointers into this string, so it has to outlive them unchanged.
    const std::string weak = "reset-password: Choose 8 or more characters, not your name or a common password\n";
    // The row with a NUL gives its length, 16, because a string built from the literal alone would
    // stop after "long but".
    const RefusedCase cases[] = {
        { "reset-password", { "nobody" }, "new password\n", "reset-password: Unknown player\n" },
        { "reset-password", { "amy" }, "abcdefg\n", weak.c_str() },
        { "reset-password", { "Caroline99" }, "CAROLINE99\n", weak.c_str() },
        { "reset-password", { "amy" }, "Password1\n", weak.c_str() },
        { "reset-password",
          { "amy" },
          std::string ("long but\0hidden\n", 16),
          "reset-password: Passwords must be printable text of at most 1024 bytes\n" },
        { "reset-password", { "amy" }, "", "reset-password: Give the new password on the first line" },
        { "reset-password",
          { "Anonymous" },
          "x1234\n",
          "reset-password: The guest's password is set with --guest-password\n" },
        { "add-subjects", { badSubjects }, "", "add-subjects: line 2 is not a usable subject" },
        { "add-subjects", { longSubject }, "", "add-subjects: line 2 is not a usable subject" },
        { "add-subjects", { dataDirectory() + "/missing.txt" }, "", "add-subjects: Cannot read " },
        { "ban", { "nobody" }, "", "ban: Unknown player\n" },
        { "ban", { "Anonymous" }, "", "ban: The shared guest account cannot be banned\n" },
        { "list-tris", { "extra" }, "", "list-tris takes 0 arguments\n", 2 },
        { "drop-everything", {}, "", "Unknown admin command: drop-everything\n", 2 },
    };
    for (const auto& refused : cases)
    {
        const auto outcome = run (refused.command, refused.arguments, refused.input);
        EXPECT_EQ (outcome.status, refused.status) << refused.errorStart;
        EXPECT_EQ (outcome.out, "") << refused.errorStart;
        // A search backwards from position 0 can match only there, so this asks whether the text
        // starts with errorStart.
        EXPECT_EQ (outcome.errors.rfind (refused.errorStart, 0), 0u) << outcome.errors;
    }
    // The old passwords still working shows that no refused reset was stored.
    EXPECT_NO_THROW (game->logIn ("amy", "old password", "device", "10.0.0.1"));
    EXPECT_NO_THROW (game->logIn ("Caroline99", "old password", "device", "10.0.0.1"));
    EXPECT_FALSE (storage->accounts().isBanned ("Anonymous"));
    EXPECT_TRUE (storage->tris().subjects().empty());
}

TEST_P (AdminCommandsTest, AddsOnlyTheSubjectsThatAreNew)
{
    storage->tris().addMissingSubjects ({ "apple" });
    // Subjects are one whatever their case and surrounding spaces, as answers are judged.
    const auto path = writeFile ("subjects.txt", "# fruit\nAPPLE\n  moon  \n\nlighthouse\nLightHouse\n");
    // The comment and the blank line are not counted, but both spellings of lighthouse are, which
    // makes 4; apple is already there and the second lighthouse repeats the first, which leaves 2.
    const auto added = run ("add-subjects", { path });
    EXPECT_EQ (added.status, 0) << added.errors;
    EXPECT_EQ (added.out,
               "Added 2 new subjects of the 4 in " + path + "; a running server hands them out after its next start\n");
    std::vector<std::string> words;
    for (const auto& subject : storage->tris().subjects())
        words.push_back (subject.word);
    // The spelling met first stays, without its surrounding spaces: apple is not replaced by
    // APPLE, nor lighthouse by LightHouse.
    EXPECT_EQ (words, (std::vector<std::string>{ "apple", "moon", "lighthouse" }));
    // Running the same file again changes nothing, so an operator may repeat the command.
    EXPECT_EQ (run ("add-subjects", { path }).out.rfind ("Added 0 new subjects of the 4", 0), 0u);
}

// A TEST_P body runs only when its suite is instantiated, so all the tests above depend on this
// line.
PRISMARA_ON_BOTH_BACKENDS (AdminCommandsTest);

} // namespace
} // namespace prismara::test
