// A session ends only from where it lives: its device and its address.
#include "BackendNames.h"
#include "GameFixture.h"

namespace prismara::test
{
namespace
{

// Checks that a log-out from the wrong place gets status 403 and leaves the session alive. Each
// test opens a session, sends a log-out with a wrong address or device, and then uses an upload as
// the probe. The upload succeeds while the session lives and gets a fixed message once it has
// ended.
class SessionPlaceTest : public GameFixture
{
protected:
    Reply logOutFrom (const std::string& address, const std::string& name, const std::string& deviceId)
    {
        return server->postFrom (address, "LogOut.php", { { "username", name }, { "deviceid", deviceId } });
    }

    std::string uploadReply (const std::string& name)
    {
        return post ("UploadTri.php",
                     { { "username", name }, { "answer", std::to_string (subject().first) }, { "data", smallTri() } })
            .body;
    }
};

TEST_P (SessionPlaceTest, LogOutWithTheRightDeviceFromAnotherAddressIsRefused)
{
    createAndLogIn ("alice", "alice-device");
    const auto refused = logOutFrom ("127.0.0.2", "alice", "alice-device");
    EXPECT_EQ (refused.status, 403);
    EXPECT_EQ (refused.body, "You were not logged in on this device");
    // rfind from position 0 can match only at the start, so 0 means the reply begins with
    // "succes\n"; what follows is not compared.
    EXPECT_EQ (uploadReply ("alice").rfind ("succes\n", 0), 0u) << "the session must still live";

    const auto done = logOutFrom ("127.0.0.1", "alice", "alice-device");
    EXPECT_EQ (done.body, "succes");
    EXPECT_EQ (uploadReply ("alice"), "You are not logged in, please log in again");
}

TEST_P (SessionPlaceTest, LogOutFromTheRightAddressWithAnotherDeviceIsRefused)
{
    createAndLogIn ("bob", "bob-device");
    EXPECT_EQ (logOutFrom ("127.0.0.1", "bob", "other-device").status, 403);
    EXPECT_EQ (uploadReply ("bob").rfind ("succes\n", 0), 0u);
}

TEST_P (SessionPlaceTest, NewAccountsSessionEndsOnlyFromItsAddress)
{
    ASSERT_EQ (post ("CreateUser.php", { { "username", "carol" }, { "password", "secret99" } }).body, "succes");
    EXPECT_EQ (logOutFrom ("127.0.0.2", "carol", "any-device").status, 403);
    EXPECT_EQ (uploadReply ("carol").rfind ("succes\n", 0), 0u);
    EXPECT_EQ (logOutFrom ("127.0.0.1", "carol", "any-device").body, "succes");
    EXPECT_EQ (uploadReply ("carol"), "You are not logged in, please log in again");
}

PRISMARA_ON_BOTH_BACKENDS (SessionPlaceTest);

} // namespace
} // namespace prismara::test
