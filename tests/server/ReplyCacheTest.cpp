// Replies built once and shared while fresh, each with a tag of its bytes.
#include "http/ReplyCache.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace prismara::test
{

namespace
{

// Gives an empty string when the reply has no ETag, so two replies without one would compare
// equal.
std::string TagOf (const HttpResponse& reply)
{
    for (const auto& [name, value] : reply.headers)
        if (name == "ETag")
            return value;
    return {};
}

} // namespace

TEST (ReplyCache, ABuiltReplyIsSharedWhileFreshAndBuiltAgainAfter)
{
    using namespace std::chrono_literals;
    ReplyCache cache (200ms, 2);
    int builds = 0;
    std::string text = "page one";
    // Captures by reference, so the test can count the builds and change the text between calls.
    const auto build = [&]
    {
        ++builds;
        HttpResponse reply;
        reply.body = text;
        return reply;
    };
    const auto first = cache.get ("page", build);
    const auto second = cache.get ("page", build);
    EXPECT_EQ (builds, 1);
    ASSERT_NE (first.sharedBody, nullptr);
    EXPECT_EQ (*first.sharedBody, "page one");
    // Compares the pointers, not the texts: both replies must hold the very same body.
    EXPECT_EQ (first.sharedBody, second.sharedBody);
    EXPECT_EQ (TagOf (first), TagOf (second));

    // Outlasts the 200 ms of freshness, so the next get has to build again.
    std::this_thread::sleep_for (250ms);
    EXPECT_EQ (*cache.get ("page", build).sharedBody, "page one");
    EXPECT_EQ (builds, 2);
    EXPECT_EQ (TagOf (cache.get ("page", build)), TagOf (first)); // the same bytes, the same tag
    std::this_thread::sleep_for (250ms);
    text = "page two";
    const auto changed = cache.get ("page", build);
    EXPECT_EQ (*changed.sharedBody, "page two");
    EXPECT_NE (TagOf (changed), TagOf (first));
}

TEST (ReplyCache, RefusalsAreNotKeptNorFailuresAndTheOldestGoesWhenFull)
{
    ReplyCache cache (std::chrono::hours (1), 2);
    int builds = 0;
    // Makes a builder for the given status. The status is captured by value because the parameter
    // is gone once this call returns; the counter outlives the builders and is captured by
    // reference.
    const auto build = [&] (int status)
    {
        return [&builds, status]
        {
            ++builds;
            HttpResponse reply;
            reply.status = status;
            reply.body = "text";
            return reply;
        };
    };
    // With an hour of freshness, a second build can only mean that the 404 was not kept.
    cache.get ("missing", build (404));
    const auto refused = cache.get ("missing", build (404));
    EXPECT_EQ (builds, 2);
    EXPECT_EQ (refused.body, "text");
    EXPECT_EQ (refused.sharedBody, nullptr);

    // The exception reaches the caller and leaves nothing under "a", so the next get builds it.
    EXPECT_THROW (cache.get ("a", []() -> HttpResponse { throw std::runtime_error ("database away"); }),
                  std::runtime_error);
    builds = 0;
    cache.get ("a", build (200));
    cache.get ("a", build (200));
    EXPECT_EQ (builds, 1);
    cache.get ("b", build (200));
    cache.get ("c", build (200)); // "a", the oldest, makes room
    // One build each for "a", "b" and "c". Then "c" is still held, while "a" has to be built a
    // fourth time.
    EXPECT_EQ (builds, 3);
    cache.get ("c", build (200));
    cache.get ("a", build (200));
    EXPECT_EQ (builds, 4);
}

} // namespace prismara::test
