// New passwords follow NIST SP 800-63B's rules, every limit per address counts an IPv6 /64
// as one address, and a returning player is recognised by their device or address.
#include "BackendNames.h"
#include "BackendTest.h"
#include "TestServer.h"

#include "game/GameService.h"
#include "game/PasswordHasher.h"
#include "game/Refusal.h"

#include <memory>
#include <string>

namespace prismara::test
{
namespace
{

class AccountRulesTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        storage = freshStorage();
        auto settings = TestServer::defaultSettings();
        settings.limits.accountsPerAddress = 5;
        game = std::make_unique<GameService> (*storage, hasher, settings);
        game->start();
    }

    // The refusal's text, or "succes".
    template <typename Action> static std::string outcomeOf (Action&& action)
    {
        try
        {
            action();
            return "succes";
        }
        catch (const Refusal& refusal)
        {
            return refusal.what();
        }
    }

    std::string create (const std::string& name, const std::string& password, const std::string& address = "10.0.0.1")
    {
        return outcomeOf ([&] { game->createUser (name, password, address); });
    }

    std::string logIn (const std::string& name, const std::string& password, const std::string& address,
                       const std::string& deviceId = "device")
    {
        return outcomeOf ([&] { game->logIn (name, password, deviceId, address); });
    }

    const std::string weak = "Choose 8 or more characters, not your name or a common password";
    std::unique_ptr<Storage> storage;
    PasswordHasher hasher{ PasswordHasher::Strength::minimal, 2 };
    std::unique_ptr<GameService> game;
};

TEST_P (AccountRulesTest, NewPasswordsNeedEightCharactersNotTheNameNorACommonOne)
{
    const std::pair<std::string, std::string> cases[] = {
        { "abc", weak },
        { "abcdefg", weak },
        { "\xC3\xA9t\xC3\xA9s d'\xC3\xA9t\xC3\xA9", "succes" },               // 11 characters in 15 bytes
        { "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", weak }, // 7 characters in 14 bytes
        { "Marguerite", weak },                                               // the name itself
        { "MARGUERITE", weak },                                               // in another case
        { "password1", weak },
        { "Password1", weak },
        { "qwertyuiop", weak },
        { "iloveyou", weak },
        { "prismara123", weak },
        { "correct horse", "succes" },
        { std::string ("nul\0inside!", 11), "Passwords must be printable text of at most 1024 bytes" },
        { std::string (1025, 'a'), "Passwords must be printable text of at most 1024 bytes" },
    };
    int made = 0;
    for (const auto& [password, expected] : cases)
    {
        const auto name =
            expected == "succes" ? "player-number-" + std::to_string (made++) : std::string ("Marguerite");
        EXPECT_EQ (create (name, password, "10.0.1." + std::to_string (made)), expected) << password;
    }
    // A reset follows the same rules.
    EXPECT_EQ (outcomeOf ([&] { game->resetPassword ("player-number-0", "12345678"); }), weak);
    EXPECT_EQ (outcomeOf ([&] { game->resetPassword ("player-number-0", "Player-Number-0"); }), weak);
    EXPECT_EQ (outcomeOf ([&] { game->resetPassword ("player-number-0", "a fresh start"); }), "succes");
    EXPECT_EQ (logIn ("player-number-0", "a fresh start", "10.0.0.1"), "succes");
}

// One IPv6 client holds a whole /64: its addresses share one count of new accounts and of
// failed log-ins, while a neighbouring /64 is another client.
TEST_P (AccountRulesTest, AnIPv6Slash64IsOneAddressForEveryLimitPerAddress)
{
    const std::string password = "long enough";
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ (create ("maker" + std::to_string (i), password, "2001:db8:1:2::" + std::to_string (i)), "succes");
    EXPECT_EQ (create ("maker6", password, "2001:db8:1:2:ffff::6"),
               "Too many new accounts from your address, please try again later");
    EXPECT_EQ (create ("maker6", password, "2001:db8:1:3::6"), "succes");

    // Five failures of a name from one /64, each from another address, and the sixth waits.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ (logIn ("maker1", "wrong guess", "2001:db8:9:9::" + std::to_string (i)), "Wrong username or password")
            << i;
    EXPECT_EQ (logIn ("maker1", "wrong guess", "2001:db8:9:9:abcd::1"),
               "Too many failed log-ins, please wait a few minutes and try again");
    EXPECT_EQ (logIn ("maker1", password, "2001:db8:1:2::1"), "succes");

    // The address's own count of failures over all names: 30 free, from a /64 as from one address.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ (logIn ("nobody" + std::to_string (i), "wrong guess", "2001:db8:7:7::" + std::to_string (i + 1)),
                   "Wrong username or password")
            << i;
    EXPECT_EQ (logIn ("nobody", "wrong guess", "2001:db8:7:7::ffff"),
               "Too many failed log-ins, please wait a few minutes and try again");
}

TEST_P (AccountRulesTest, APlayerReturnsFromADeviceOrAddressTheyLoggedInFromWithTheRightPassword)
{
    ASSERT_EQ (create ("amelia", "amelia's secret"), "succes");
    EXPECT_FALSE (game->isReturning ("amelia", "laptop", "203.0.113.7"));
    // A wrong password teaches nothing.
    EXPECT_EQ (logIn ("amelia", "not her secret", "203.0.113.7", "laptop"), "Wrong username or password");
    EXPECT_FALSE (game->isReturning ("amelia", "laptop", "203.0.113.7"));

    ASSERT_EQ (logIn ("amelia", "amelia's secret", "203.0.113.7", "laptop"), "succes");
    const struct
    {
        const char* name;
        const char* device;
        const char* address;
        bool returning;
    } cases[] = {
        { "amelia", "laptop", "203.0.113.7", true },  { "amelia", "laptop", "198.51.100.1", true },
        { "amelia", "phone", "203.0.113.7", true },   { "amelia", "phone", "203.0.113.8", false },
        { "amelia", "phone", "198.51.100.1", false }, { "Amelia", "laptop", "203.0.113.7", false },
        { "bruno", "laptop", "203.0.113.7", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (game->isReturning (c.name, c.device, c.address), c.returning)
            << c.name << " " << c.device << " " << c.address;

    // From a /64 as from one IPv6 address; nobody returns as the guest, whose password is public.
    ASSERT_EQ (logIn ("amelia", "amelia's secret", "2001:db8:5:5::1", "tablet"), "succes");
    EXPECT_TRUE (game->isReturning ("amelia", "phone", "2001:db8:5:5::99"));
    ASSERT_EQ (logIn ("Anonymous", "417", "203.0.113.9", "shared"), "succes");
    EXPECT_FALSE (game->isReturning ("Anonymous", "shared", "203.0.113.9"));
}

PRISMARA_ON_BOTH_BACKENDS (AccountRulesTest);

} // namespace
} // namespace prismara::test
