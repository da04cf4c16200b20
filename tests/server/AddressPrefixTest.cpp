// Limits that count per network take the network an address belongs to.
#include "domain/AddressPrefix.h"

#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

TEST (AddressPrefixTest, IPv4TakesTheSlash24AndIPv6TheSlash64)
{
    const std::pair<const char*, const char*> cases[] = {
        { "203.0.113.7", "203.0.113.0/24" },        { "203.0.113.255", "203.0.113.0/24" },
        { "::ffff:203.0.113.7", "203.0.113.0/24" }, { "2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64" },
        { "2001:db8:1:2::9", "2001:db8:1:2::/64" }, { "::1", "::/64" },
        { "not an address", "not an address" },
    };
    for (const auto& [address, network] : cases)
        EXPECT_EQ (AddressPrefix::Of (address), network) << address;
}

} // namespace
} // namespace prismara::test
