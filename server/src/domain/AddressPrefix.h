#pragma once

#include <string>

namespace prismara::AddressPrefix
{

// The network a client address belongs to, as one household or one attacker usually holds
// it: the /24 of an IPv4 address ("203.0.113.0/24"), the /64 of an IPv6 address
// ("2001:db8:1:2::/64"). An IPv4 address written as IPv6 (::ffff:203.0.113.7) is IPv4. Text
// that is no address is its own network.
std::string Of (const std::string& address);

// What one client usually holds, and so what a limit per address counts as one address: an
// IPv4 address ("203.0.113.7"), the /64 of an IPv6 address ("2001:db8:1:2::/64"), which
// one household or server is handed whole. Text that is no address is its own client.
std::string Client (const std::string& address);

} // namespace prismara::AddressPrefix
