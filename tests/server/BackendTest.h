#pragma once

#include "domain/Records.h"
#include "storage/AccountStore.h"
#include "storage/PlayStore.h"
#include "storage/ScoreStore.h"
#include "storage/Storage.h"
#include "storage/TriStore.h"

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

// Records the answer as the game does (see Play), on the storage's own steps.
AttemptRecording Answer (Storage& storage, const Attempt& attempt, const std::string& address, std::int64_t notBefore,
                         const AttemptQuotas& quotas);

} // namespace prismara::test
