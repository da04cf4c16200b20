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
        ASSERT_FALSE (book.take ({ { "key" + std::to_string (i), 2, minute } }, now));
    EXPECT_EQ (book.size(), 100u);
    EXPECT_FALSE (book.take ({ { "key9999", 2, minute } }, now));
    EXPECT_EQ (book.take ({ { "key9999", 2, minute } }, now), 0u);
}

// A network's used-up count must hold until its window ends, however many ordinary counts
// come after it; when nothing but refusing counts is left, a new count is refused instead.
TEST (MemoryLimitBookTest, ACountThatRefusesIsNeverPushedOutBeforeItsTime)
{
    MemoryLimitBook book (100);
    const std::int64_t now = 1000000;
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE (book.take ({ { "network", 3, minute } }, now));
    ASSERT_TRUE (book.countFailure ({ { "address", 1 } }, { 1000, 60000, minute }, now));
    for (int i = 0; i < 10000; ++i)
        ASSERT_FALSE (book.take ({ { "player" + std::to_string (i), 20, minute } }, now + 1));
    EXPECT_EQ (book.size(), 100u);
    EXPECT_EQ (book.take ({ { "network", 3, minute } }, now + 2), 0u);
    EXPECT_FALSE (book.countFailure ({ { "address", 1 } }, { 1000, 60000, minute }, now + 2));

    // Filled with counts that all refuse, the book refuses what needs a new count and counts nothing.
    for (int i = 0; i < 200; ++i)
        book.take ({ { "used" + std::to_string (i), 1, minute } }, now + 3);
    EXPECT_EQ (book.size(), 100u);
    EXPECT_EQ (book.take ({ { "network", 3, minute } }, now + 4), 0u);
    EXPECT_EQ (book.take ({ { "newcomer", 5, minute }, { "network", 3, minute } }, now + 4), 1u);
    EXPECT_EQ (book.take ({ { "newcomer", 5, minute } }, now + 4), 0u);
    EXPECT_FALSE (book.countFailure ({ { "stranger", 5 } }, { 1000, 60000, minute }, now + 4));
    // Once their windows end, counting starts afresh.
    EXPECT_FALSE (book.take ({ { "network", 3, minute } }, now + minute + 10));
    EXPECT_FALSE (book.take ({ { "newcomer", 5, minute } }, now + minute + 10));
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
