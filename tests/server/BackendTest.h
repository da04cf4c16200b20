#pragma once

#include "storage/Storage.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace prismara::test
{

// A test run on the storage backend named by its parameter ("sqlite" or "postgres"), skipped
// on PostgreSQL when no test cluster was started, with a data folder of its own that is
// removed afterwards. Derived set-ups return at once when IsSkipped().
class BackendTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A folder named after the test, for the SQLite database.
    std::string dataDirectory() const;
    // A fresh, empty storage of the backend in the data folder.
    std::unique_ptr<Storage> freshStorage() const;
    // The server's options that name this storage (--data or --postgres).
    std::vector<std::string> storageArguments() const;
};

} // namespace prismara::test
