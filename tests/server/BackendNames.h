#pragma once

#include <gtest/gtest.h>
#include <string>

namespace prismara::test
{

// Instantiates a backend-parameterised suite on both storages: Sqlite/... and Postgres/...
#define PRISMARA_ON_BOTH_BACKENDS(Suite)                                                                               \
    INSTANTIATE_TEST_SUITE_P (Sqlite, Suite, ::testing::Values (std::string ("sqlite")));                              \
    INSTANTIATE_TEST_SUITE_P (Postgres, Suite, ::testing::Values (std::string ("postgres")))

} // namespace prismara::test
