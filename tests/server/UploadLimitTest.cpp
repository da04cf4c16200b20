// One player cannot flood the game with Tris.
#include "BackendNames.h"
#include "GameFixture.h"

namespace prismara::test
{
namespace
{

// Adds nothing to the fixture; the type gives these tests a suite name of their own, which TEST_P
// and the line at the end need.
class UploadLimitTest : public GameFixture
{
};

TEST_P (UploadLimitTest, APlayerMayUploadALimitedNumberOfTrisAnHour)
{
    auto settings = TestServer::defaultSettings();
    settings.limits.uploadsPerPlayer = 3;
    // Destroyed first, so that the new server does not empty a storage still in use.
    server.reset();
    server = std::make_unique<TestServer> (GetParam(), dataDirectory(), settings);
    createAndLogIn ("busy");
    createAndLogIn ("calm");
    const auto subjectId = subject().first;
    for (int i = 0; i < 3; ++i)
        upload ("busy", subjectId);
    // A fourth upload with an id of its own, so it cannot pass for a repeat of an earlier one.
    const auto refused = post ("UploadTri.php", { { "username", "busy" },
                                                  { "answer", std::to_string (subjectId) },
                                                  { "data", smallTri() },
                                                  { "uploadid", "4" } });
    EXPECT_EQ (refused.status, 429);
    EXPECT_EQ (refused.body, "You have made many Tris this hour, please wait a while before the next");
    // Another player can still upload, so the limit is counted per player.
    upload ("calm", subjectId);
    // Created stays at 3, which shows that the refused Tri was not stored.
    EXPECT_EQ (post ("GetTriStats.php", { { "username", "busy" } }).body,
               "succesTri\nCreated: 3\nSolved: 0\nAvg Time: n/a\nPoints: 0");
}

PRISMARA_ON_BOTH_BACKENDS (UploadLimitTest);

} // namespace
} // namespace prismara::test
