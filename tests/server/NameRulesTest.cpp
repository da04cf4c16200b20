// New names cannot pass for another player's: hidden characters and edge spaces are refused,
// and names differing only in case or Unicode form are one name.
#include "BackendNames.h"
#include "GameFixture.h"

namespace prismara::test
{
namespace
{

class NameRulesTest : public GameFixture
{
protected:
    // The password stays the same and valid, so the reply depends on the name alone.
    std::string create (const std::string& name)
    {
        return post ("CreateUser.php", { { "username", name }, { "password", "secret99" } }).body;
    }
};

TEST_P (NameRulesTest, HiddenCharactersAndEdgeSpacesAreRefusedInNewNames)
{
    const std::string hidden = "Usernames cannot hold control, formatting, text direction or line break characters";
    const std::string edges = "Usernames cannot begin or end with a space";
    struct Case
    {
        // Many of these characters cannot be seen in a failure message, so each case carries a
        // description to print.
        const char* what;
        std::string name;
        std::string reply;
    };
    const Case cases[] = {
        { "zero-width space", "al\u200Bice", hidden },
        { "byte-order mark", "\uFEFFalice", hidden },
        { "right-to-left override", "alice\u202Etxt", hidden },
        { "left-to-right mark", "ali\u200Ece", hidden },
        { "line separator", "ali\u2028ce", hidden },
        { "C1 control (next line)", "ali\u0085ce", hidden },
        { "trailing space", "alice ", edges },
        { "leading space", " alice", edges },
        { "trailing no-break space", "alice\u00A0", edges },
        { "leading ideographic space", "\u3000alice", edges },
        { "space inside", "alice smith", "succes" },
        { "accents and other scripts", "Zoë Ελένη 李", "succes" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (create (c.name), c.reply) << c.what;
}

TEST_P (NameRulesTest, NamesDifferingInCaseOrUnicodeFormAreTheSameName)
{
    // The name must exist first, since the cases below are refused only because of it.
    ASSERT_EQ (create ("alice"), "succes");
    struct Case
    {
        const char* what;
        std::string name;
    };
    // The Hangul filler is not refused as a hidden character but ignored in the comparison, so the
    // expected reply is that the name is taken.
    const Case cases[] = {
        { "capital", "Alice" },
        { "all capitals", "ALICE" },
        { "full-width letters", "\uFF41\uFF4C\uFF49\uFF43\uFF45" },
        { "Hangul filler, not shown", "alice\u3164" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (create (c.name), "Username already taken") << c.what;
    // Full case folding turns ß into ss, so both spellings become strasse. Lower-casing alone
    // would leave them different.
    ASSERT_EQ (create ("Straße"), "succes");
    EXPECT_EQ (create ("STRASSE"), "Username already taken");
    // The original name logs in as before.
    EXPECT_EQ (post ("LogIn.php", { { "username", "alice" }, { "password", "secret99" }, { "deviceid", "d" } }).body,
               "succes");
}

PRISMARA_ON_BOTH_BACKENDS (NameRulesTest);

} // namespace
} // namespace prismara::test
