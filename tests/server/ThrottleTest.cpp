// Password guessing is slowed down without handing anyone a way to lock players out.
#include "BackendNames.h"
#include "GameFixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace prismara::test
{
namespace
{

class ThrottleTest : public GameFixture
{
protected:
    // The source address is a parameter because the throttle tells guessers apart by it; each
    // 127.x.y.z address stands for another machine.
    Reply logInFrom (const std::string& address, const std::string& name, const std::string& password)
    {
        return server->postFrom (address, "LogIn.php",
                                 { { "username", name }, { "password", password }, { "deviceid", "d" } });
    }

    const std::string tooMany = "Too many failed log-ins, please wait a few minutes and try again";
};

TEST_P (ThrottleTest, AStrangersFailuresDoNotLockTheOwnerOut)
{
    createAndLogIn ("alice");
    // Guesses 0 to 4 are checked and answered 401; from the sixth on, the reply is 429.
    for (int i = 0; i < 8; ++i)
    {
        const auto reply = logInFrom ("127.0.0.2", "alice", "guess" + std::to_string (i));
        EXPECT_EQ (reply.status, i < 5 ? 401 : 429) << i;
        EXPECT_EQ (reply.body, i < 5 ? "Wrong username or password" : tooMany) << i;
    }
    // The right password still works from another address, so the stranger's failures are not held
    // against the account name alone.
    EXPECT_EQ (logInFrom ("127.0.0.1", "alice", "secret99").body, "succes");
}

TEST_P (ThrottleTest, WrongGuestPasswordsDoNotLockTheGuestAccount)
{
    // Ten failures are twice what holds a guesser back on an ordinary account, yet each is still
    // answered 401 and the right password works afterwards from the same address.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (logInFrom ("127.0.0.2", "Anonymous", "wrong").status, 401) << i;
    EXPECT_EQ (logInFrom ("127.0.0.2", "Anonymous", "417").body, "succes");
    EXPECT_EQ (logInFrom ("127.0.0.3", "Anonymous", "417").body, "succes");
}

TEST_P (ThrottleTest, AttemptsSentAtOnceAreCountedBeforeTheirPasswordsAreChecked)
{
    createAndLogIn ("bob");
    // Far more than the five allowed. Were a failure counted only after its password check,
    // attempts running side by side could all pass before the first was counted.
    constexpr int attempts = 40;
    std::atomic<int> checked{ 0 };
    std::atomic<int> heldBack{ 0 };
    std::atomic<int> other{ 0 };
    std::vector<std::thread> senders;
    for (int i = 0; i < attempts; ++i)
        senders.emplace_back (
            [&, i]
            {
                const int status = logInFrom ("127.0.0.2", "bob", "guess" + std::to_string (i)).status;
                // The nested conditional yields a reference to one of the three counters, and the
                // increment applies to that one. They are atomic because all the senders share
                // them.
                ++(status == 401 ? checked : status == 429 ? heldBack : other);
            });
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ (checked.load(), 5);
    // Also catches requests that got no proper reply, which would otherwise make the other counts
    // hard to explain.
    EXPECT_EQ (other.load(), 0);
    EXPECT_EQ (heldBack.load(), attempts - 5);
}

TEST_P (ThrottleTest, AFewNewAccountsPerAddressAndHour)
{
    auto settings = TestServer::defaultSettings();
    settings.limits.accountsPerAddress = 3;
    // The old server goes first because building a new one empties the backend's storage, which
    // the old one would still have open.
    server.reset();
    server = std::make_unique<TestServer> (GetParam(), dataDirectory(), settings);
    const auto create = [&] (const std::string& address, const std::string& name) {
        return server->postFrom (address, "CreateUser.php", { { "username", name }, { "password", "secret99" } });
    };
    for (const char* name : { "one", "two", "three" })
        EXPECT_EQ (create ("127.0.0.2", name).body, "succes") << name;
    const auto refused = create ("127.0.0.2", "four");
    EXPECT_EQ (refused.status, 429);
    EXPECT_EQ (refused.body, "Too many new accounts from your address, please try again later");
    // The name refused a moment ago is still free, so the refusal created no account, and another
    // address has its own count.
    EXPECT_EQ (create ("127.0.0.3", "four").body, "succes");
    // The limit is on new accounts only; existing ones still log in from the address that used it
    // up.
    EXPECT_EQ (logInFrom ("127.0.0.2", "one", "secret99").body, "succes");
}

// The guest's password is public, so its log-ins, right or wrong, are counted per network
// (/24, /64), before any password is checked.
TEST_P (ThrottleTest, GuestLogInsAreLimitedPerNetwork)
{
    auto settings = TestServer::defaultSettings();
    settings.limits.guestLogInsPerNetwork = 3;
    server.reset();
    server = std::make_unique<TestServer> (GetParam(), dataDirectory(), settings);
    // The log-ins from .2, .3 and .4 use up the limit of 3, the wrong password included, so .5 is
    // refused on its first try with the right one.
    EXPECT_EQ (logInFrom ("127.0.0.2", "Anonymous", "417").body, "succes");
    EXPECT_EQ (logInFrom ("127.0.0.3", "Anonymous", "wrong").status, 401);
    EXPECT_EQ (logInFrom ("127.0.0.4", "Anonymous", "417").body, "succes");
    const auto refused = logInFrom ("127.0.0.5", "Anonymous", "417");
    EXPECT_EQ (refused.status, 429);
    EXPECT_EQ (refused.body,
               "Too many guest log-ins from your network this hour, please log in with an account of your own");
    EXPECT_EQ (logInFrom ("127.0.1.2", "Anonymous", "417").body, "succes");
    createAndLogIn ("carol");
    EXPECT_EQ (logInFrom ("127.0.0.1", "carol", "secret99").body, "succes");
}

PRISMARA_ON_BOTH_BACKENDS (ThrottleTest);

} // namespace
} // namespace prismara::test
