/*
 * Runs a real server for each test and plays its client: accounts, uploads and subjects go through
 * the same PHP-named scripts that players use, and replies are taken apart as text beginning with
 * "succes". An account must be created and logged in before it uploads. SQL goes past the server
 * straight to the database that the test parameter names.
 */
#include "GameFixture.h"

#include "game/SubjectList.h"
#include "storage/EmbeddedFiles.h"
#include "storage/SqliteConnection.h"
#include "storage/SqliteStorage.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <pqxx/pqxx>

namespace prismara::test
{

void GameFixture::SetUp()
{
    BackendTest::SetUp();
    // A skip in the base class's SetUp returns from that function alone, so it is checked here
    // before a server is started.
    if (IsSkipped())
        return;
    server = std::make_unique<TestServer> (GetParam(), dataDirectory());
}

void GameFixture::TearDown()
{
    // The server goes first, so it no longer uses the backend when the base class tears that down.
    server.reset();
    BackendTest::TearDown();
}

void GameFixture::createAndLogIn (const std::string& name, const std::string& deviceId)
{
    // A failed ASSERT leaves this helper but not the calling test, which goes on without the
    // account.
    ASSERT_EQ (post ("CreateUser.php", { { "username", name }, { "password", "secret99" } }).body, "succes");
    ASSERT_EQ (post ("LogIn.php", { { "username", name }, { "password", "secret99" }, { "deviceid", deviceId } }).body,
               "succes");
}

std::string GameFixture::smallTri()
{
    return "[1,[0.25,0.5,0.75,0.5,0.5,1,255,128,0]]";
}

long long GameFixture::upload (const std::string& name, long long subjectId)
{
    // As the current client does, with an id of its own for each upload: without one, the
    // same maker's same Tri within the hour would be taken for one sent again.
    static std::atomic<int> uploads{ 0 };
    const auto reply = post ("UploadTri.php", { { "username", name },
                                                { "answer", std::to_string (subjectId) },
                                                { "data", smallTri() },
                                                { "uploadid", "upload-" + std::to_string (++uploads) } });
    // rfind from position 0 tests whether the body starts with this text.
    EXPECT_EQ (reply.body.rfind ("succes\n", 0), 0u) << reply.body;
    // The prefix is 7 characters long, so "succes\n12" gives 12; a body without anything after it
    // gives 0.
    return reply.body.size() > 7 ? std::stoll (reply.body.substr (7)) : 0;
}

std::pair<long long, std::string> GameFixture::subject()
{
    const auto reply = post ("GetSubject.php", {});
    const auto firstComma = reply.body.find (',');
    // The reply reads like "succes,3,apple", which gives 3 and "apple". The word is everything
    // after the second comma.
    const auto secondComma = reply.body.find (',', firstComma + 1);
    EXPECT_EQ (reply.body.substr (0, firstComma), "succes");
    return { std::stoll (reply.body.substr (firstComma + 1, secondComma - firstComma - 1)),
             reply.body.substr (secondComma + 1) };
}

long long GameFixture::shippedSubjectId (const std::string& word)
{
    for (const auto& file : EmbeddedFiles())
        if (file.name == "subjects.txt")
        {
            const auto words = SubjectList::parse (file.content);
            const auto found = std::find (words.begin(), words.end(), word);
            // The list counts from 0 and the ids from 1, so the first word has id 1.
            if (found != words.end())
                return found - words.begin() + 1;
        }
    ADD_FAILURE() << word << " is not a shipped subject";
    return 0;
}

std::int64_t GameFixture::runOnDatabase (const std::string& sql) const
{
    if (GetParam() == "postgres")
    {
        pqxx::connection connection (TestPostgresUrl());
        // Without a transaction around it, the statement takes effect at once and the server sees
        // it.
        pqxx::nontransaction statement (connection);
        const auto result = statement.exec (sql);
        // An UPDATE returns no columns and so gives -1.
        return result.empty() || result.columns() == 0 ? -1 : result[0][0].as<std::int64_t>();
    }
    SqliteConnection db ((std::filesystem::path (dataDirectory()) / SqliteStorage::fileName).string());
    std::int64_t value = -1;
    db.statement (sql).bind().forEachRow ([&] (auto& row) { value = row.integer (0); });
    return value;
}

} // namespace prismara::test
