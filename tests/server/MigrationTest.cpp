// A database made by the first release keeps its rows when a newer server opens it, and
// what it holds is counted by today's rules.
#include "BackendNames.h"
#include "TestServer.h"
#include "game/Refusal.h"
#include "storage/AccountStore.h"
#include "storage/Migrations.h"
#include "storage/PostgresStorage.h"
#include "storage/ScoreStore.h"
#include "storage/SqliteConnection.h"
#include "storage/SqliteStorage.h"
#include "storage/TriStore.h"

#include <gtest/gtest.h>
#include <pqxx/pqxx>

namespace prismara::test
{
namespace
{

// The parameter names the backend: postgres needs a database given by the environment, while the
// other works in a directory under the test root.
class MigrationTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        if (GetParam() == "postgres" && TestPostgresUrl().empty())
            GTEST_SKIP() << "PRISMARA_TEST_POSTGRES_URL is not set";
    }

    // Builds a database at schema version 1 holding the given rows, then opens it with
    // today's storage, which migrates it.
    std::unique_ptr<Storage> migratedFrom (const std::string& rows)
    {
        // The old schema comes from the first entry of the real migration list, so the test has no
        // copy of it to keep in step.
        const auto first = Migrations::forBackend (GetParam()).front();
        // The version table is written by hand, saying that version 1 is applied, so the storage
        // continues from there.
        const std::string versionRow = "CREATE TABLE schema_version (version INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                                       " applied_at BIGINT NOT NULL);"
                                       " INSERT INTO schema_version VALUES (1, '" +
                                       first.name + "', 0);";
        if (GetParam() == "postgres")
        {
            pqxx::connection connection (TestPostgresUrl());
            // A nontransaction makes each exec take effect at once. Inside a transaction that is
            // not committed, the storage opened below on its own connections would see none of
            // these tables.
            pqxx::nontransaction setUp (connection);
            // This wipes the whole public schema, so the test URL must name a database whose
            // contents may be lost.
            setUp.exec ("DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;");
            setUp.exec (first.sql);
            setUp.exec (versionRow + rows);
            return std::make_unique<PostgresStorage> (TestPostgresUrl(), 2);
        }
        const auto directory = TestRoot() / "migration";
        // A file left by an earlier test would already hold these tables, and creating them again
        // would fail.
        std::filesystem::remove_all (directory);
        std::filesystem::create_directories (directory);
        {
            // The inner block ends this connection before the storage opens the same file.
            SqliteConnection db ((directory / SqliteStorage::fileName).string());
            db.exec (first.sql);
            db.exec (versionRow + rows);
        }
        return std::make_unique<SqliteStorage> (directory.string());
    }
};

TEST_P (MigrationTest, OldAttemptsAreCountedOncePerPlayerAndNotForTheMaker)
{
    // The tables are new, so the first subject and the first Tri get id 1, which the later rows
    // rely on. The guesser answers wrong, solves in 20 s and solves again in 90 s; the maker
    // answers his own Tri in 1 s.
    const auto storage = migratedFrom (
        "INSERT INTO users (name, password_hash, created_at) VALUES ('maker', 'h', 0), ('guesser', 'h', 0);"
        "INSERT INTO subjects (word) VALUES ('apple');"
        "INSERT INTO tris (maker, subject_id, data, solves, created_at) VALUES ('maker', 1, '[1]', 4, 0);"
        "INSERT INTO attempts (tri_id, guesser, answer, correct, time_spent, hints, tries, created_at) VALUES"
        " (1, 'guesser', 'pear', FALSE, 5, 0, 0, 0), (1, 'guesser', 'apple', TRUE, 20, 0, 0, 0),"
        " (1, 'guesser', 'apple', TRUE, 90, 0, 0, 0), (1, 'maker', 'apple', TRUE, 1, 0, 0, 0);");
    const auto guesser = storage->scores().solvesBy ("guesser").solves;
    EXPECT_EQ (guesser.solved, 1);
    // Only the first solve counts. With the second the average would be 55, and the maker's own 1
    // s must not lower it either.
    EXPECT_EQ (guesser.averageSeconds, 20.0);
    // Solves from before points earned none.
    EXPECT_EQ (guesser.points, 0);
    EXPECT_EQ (storage->scores().solvesBy ("maker").solves.solved, 0);
    const auto ofMaker = storage->scores().solvesOfTrisBy ("maker");
    // The old row claims 4 solves, so a result of 1 shows that the number comes from the attempts
    // and not from that column.
    EXPECT_EQ (ofMaker.solved, 1);
    EXPECT_EQ (ofMaker.averageSeconds, 20.0);
    EXPECT_EQ (storage->scores().trisMadeBy ("maker"), 1);
    EXPECT_EQ (storage->accounts().passwordHash ("guesser"), "h");
    // The Tri's difficulty starts from its past answers: one guesser, one wrong answer
    // before the solve.
    const auto counts = storage->tris().triCounts (1);
    // The counts are dereferenced below, so the test must stop here if there are none.
    ASSERT_TRUE (counts);
    EXPECT_EQ (counts->guessers, 1);
    EXPECT_EQ (counts->solves, 1);
    EXPECT_EQ (counts->wrongAnswers, 1);
    EXPECT_EQ (counts->solveSeconds, 20);
}

// Rows from before the rule may hold two names that now count as one, and both owners must still
// get in.
TEST_P (MigrationTest, OldNamesThatShareAKeyAllKeepWorkingAndNoNewOneJoinsThem)
{
    // The log-ins below check a password, so the rows need a real hash, unlike the plain h of the
    // test above. Minimal strength keeps the hashing quick.
    PasswordHasher hasher (PasswordHasher::Strength::minimal, 1);
    const auto hash = hasher.hash ("secret99");
    // The rows go in by SQL, because createUser would refuse the second name.
    const auto storage = migratedFrom ("INSERT INTO users (name, password_hash, created_at) VALUES"
                                       " ('bob', '" +
                                       hash + "', 1), ('Bob', '" + hash + "', 2);");
    GameService game (*storage, hasher, TestServer::defaultSettings());
    game.start();
    // Each spelling reaches its own row although the two share a key.
    EXPECT_NO_THROW (game.logIn ("bob", "secret99", "d1", "10.0.0.1"));
    EXPECT_NO_THROW (game.logIn ("Bob", "secret99", "d2", "10.0.0.1"));
    // Neither spelling is stored, the second being in full-width letters, so only the shared key
    // can be the ground for refusing them.
    for (const char* name : { "BOB", "ｂｏｂ" })
    {
        try
        {
            game.createUser (name, "secret99", "10.0.0.1");
            // Reaching this line means nothing was thrown. An exception other than a Refusal is
            // not caught below and fails the test as well.
            ADD_FAILURE() << name << " was created";
        }
        catch (const Refusal& refusal)
        {
            EXPECT_EQ (std::string (refusal.what()), "Username already taken") << name;
        }
    }
}

PRISMARA_ON_BOTH_BACKENDS (MigrationTest);

} // namespace
} // namespace prismara::test
