// The limit book of one process holds only the counts still in force, and never more than
// its bound, whatever a flood sends.
#include "storage/MemoryLimitBook.h"

#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

constexpr std::int64_t minute = 60 * 1000;

Quota OncePerMinute (const std::string& key)
{
    return { key, 1, minute };
}

TEST (MemoryLimitBookTest, CountsAreForgottenOnceTheirWindowHasPassed)
{
    MemoryLimitBook book;
    const std::int64_t start = 1000000;
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE (book.take ({ OncePerMinute ("key" + std::to_string (i)) }, start + i));
    EXPECT_EQ (book.size(), 1000u);
    EXPECT_EQ (book.take ({ OncePerMinute ("key0") }, start + 500), 0u);
    // Past the first half's windows: those are gone, the rest still count.
    EXPECT_FALSE (book.take ({ OncePerMinute ("other") }, start + minute + 499));
    EXPECT_EQ (book.size(), 501u);
    EXPECT_TRUE (book.take ({ OncePerMinute ("key999") }, start + minute + 499).has_value());
    EXPECT_FALSE (book.take ({ OncePerMinute ("key0") }, start + minute + 499));
}

TEST (MemoryLimitBookTest, AFloodOfKeysStaysWithinTheBoundAndTheNewestStillCount)
{
    MemoryLimitBook book (100);
    const std::int64_t now = 1000000;
    for (int i = 0; i < 10000; ++i)
        ASSERT_FALSE (book.take ({ OncePerMinute ("key" + std::to_string (i)) }, now));
    EXPECT_EQ (book.size(), 100u);
    EXPECT_EQ (book.take ({ OncePerMinute ("key9999") }, now), 0u);
}

TEST (MemoryLimitBookTest, ARefusedTakeCountsNothing)
{
    MemoryLimitBook book;
    const std::int64_t now = 1000000;
    ASSERT_FALSE (book.take ({ OncePerMinute ("full") }, now));
    EXPECT_EQ (book.take ({ OncePerMinute ("fresh"), OncePerMinute ("full") }, now), 1u);
    EXPECT_EQ (book.size(), 1u);
    EXPECT_FALSE (book.take ({ OncePerMinute ("fresh") }, now));
}

} // namespace
} // namespace prismara::test
