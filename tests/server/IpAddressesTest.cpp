// Client addresses in one written form, IPv4 clients of an IPv6 socket as IPv4, and the
// proxies an operator names.
#include "domain/AddressPrefix.h"
#include "http/ConnectionLimits.h"
#include "http/IpAddresses.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace prismara::test
{

TEST (IpAddresses, EachAddressHasOneFormAndItsGroup)
{
    struct Case
    {
        const char* text;
        // Empty when the text is not a single address, as with a name or a comma-separated list.
        std::optional<std::string> canonical;
        // What limits count as one client: an IPv4 address whole, an IPv6 address cut to its /64.
        const char* group;
    };
    // IPv4 mapped into IPv6 comes out as plain IPv4, whatever the case of its prefix. Where two
    // runs of zeros are equally long, the first is the one shortened.
    const Case cases[] = {
        { "127.0.0.1", "127.0.0.1", "127.0.0.1" },
        { "::ffff:127.0.0.1", "127.0.0.1", "127.0.0.1" },
        { "::FFFF:198.51.100.9", "198.51.100.9", "198.51.100.9" },
        { "2001:DB8:0:0:1:0:0:1", "2001:db8::1:0:0:1", "2001:db8::/64" },
        { "2001:db8:1:2:3:4:5:6", "2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64" },
        { "::1", "::1", "::/64" },
        { "unknown", std::nullopt, "" },
        { "1.2.3.4, 5.6.7.8", std::nullopt, "" },
        { "", std::nullopt, "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (IpAddresses::canonical (c.text), c.canonical) << c.text;
        // Text without a canonical form has no group, and reading the empty optional would be
        // undefined.
        if (! c.canonical)
            continue;
        EXPECT_EQ (AddressPrefix::Client (*c.canonical), c.group) << c.text;
    }
}

TEST (IpAddresses, TrustedProxiesAreAddressesAndPrefixes)
{
    const auto proxies = TrustedProxies::parse ("127.0.0.1, 10.0.0.0/8,2001:db8::/32");
    for (const char* trusted : { "127.0.0.1", "10.0.0.0", "10.255.1.2", "2001:db8:ffff::1" })
        EXPECT_TRUE (proxies.contain (trusted)) << trusted;
    for (const char* untrusted : { "127.0.0.2", "11.0.0.1", "2001:db9::1", "::1", "unknown" })
        EXPECT_FALSE (proxies.contain (untrusted)) << untrusted;

    const auto loopback = TrustedProxies::loopback();
    EXPECT_TRUE (loopback.contain ("127.0.0.1"));
    EXPECT_TRUE (loopback.contain ("::1"));
    EXPECT_FALSE (loopback.contain ("127.0.0.2"));
    EXPECT_TRUE (TrustedProxies().empty());
    EXPECT_FALSE (TrustedProxies().contain ("127.0.0.1"));

    // One bad entry throws rather than being skipped: a length above 32 or 128 bits, a host name,
    // a missing length, trailing text or an empty entry.
    for (const char* wrong : { "10.0.0.0/33", "proxy.example.org", "10.0.0.0/", "10.0.0.0/8x", "::1/129", "," })
        EXPECT_THROW (TrustedProxies::parse (wrong), std::invalid_argument) << wrong;
}

// One client usually holds a whole IPv6 /64, so the per-client cap counts the /64.
TEST (IpAddresses, TheConnectionCapCountsAnIpv6SlashSixtyFourAsOneClient)
{
    ConnectionLimits limits (2, 100);
    // The returned value holds the client's place for as long as it lives, so these two are kept
    // in variables to fill the cap of 2.
    auto first = limits.admit ("2001:db8:0:1::1", true);
    auto second = limits.admit ("2001:db8:0:1::2", true);
    EXPECT_TRUE (first && second);
    // A new address, but the same /64 as the two held above.
    EXPECT_FALSE (limits.admit ("2001:db8:0:1:ffff::3", true));
    EXPECT_TRUE (limits.admit ("2001:db8:0:2::1", true));
    auto v4 = limits.admit ("192.0.2.1", true);
    auto v4Again = limits.admit ("192.0.2.1", true);
    EXPECT_TRUE (v4 && v4Again);
    EXPECT_TRUE (limits.admit ("192.0.2.2", true));
    // Giving up one place brings this /64 from 2 back to 1, so another of its addresses is
    // admitted.
    second.reset();
    EXPECT_TRUE (limits.admit ("2001:db8:0:1::9", true));
}

} // namespace prismara::test
