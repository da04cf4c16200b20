/*
 * Gives a storage test a folder and a storage of the backend its parameter names, and removes the
 * folder afterwards. The folder's path is worked out anew from the running test at each call, so
 * storage, server options and tear-down agree on it without a stored field.
 */
#include "BackendTest.h"

#include "TestServer.h"
#include "game/Play.h"

#include <filesystem>

namespace prismara::test
{

void BackendTest::SetUp()
{
    if (GetParam() == "postgres" && TestPostgresUrl().empty())
        GTEST_SKIP() << "PRISMARA_TEST_POSTGRES_URL is not set";
}

void BackendTest::TearDown()
{
    // With an error code, a folder that cannot be removed does not throw out of the tear-down.
    std::error_code ignored;
    std::filesystem::remove_all (dataDirectory(), ignored);
}

std::string BackendTest::dataDirectory() const
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Slashes would make nested folders: Sqlite/BadInputTest and AFullSizeTriPasses/0 become
    // Sqlite_BadInputTest_AFullSizeTriPasses_0.
    std::string name = std::string (info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    return (TestRoot() / name).string();
}

std::unique_ptr<Storage> BackendTest::freshStorage() const
{
    return test::FreshStorage (GetParam(), dataDirectory());
}

AttemptRecording Answer (Storage& storage, const Attempt& attempt, const std::string& address, std::int64_t notBefore,
                         const AttemptQuotas& quotas)
{
    return Play (storage.play()).answer (attempt, { address, notBefore, quotas });
}

std::vector<std::string> BackendTest::storageArguments() const
{
    if (GetParam() == "postgres")
        return { "--postgres", TestPostgresUrl() };
    return { "--data", dataDirectory() };
}

} // namespace prismara::test
