/*
 * Reduces an address to a text key. Of() names its network, /24 for IPv4 and /64 for IPv6, while
 * Client() keeps an IPv4 address whole and shortens only IPv6. Both return text that does not
 * parse unchanged.
 */
#include "domain/AddressPrefix.h"

#include <boost/asio/ip/address.hpp>
#include <optional>

namespace prismara::AddressPrefix
{

namespace
{

namespace ip = boost::asio::ip;

// The address, an IPv4 one written as IPv6 taken as IPv4; none for text that is no address.
std::optional<ip::address> Parsed (const std::string& address)
{
    boost::system::error_code error;
    auto parsed = ip::make_address (address, error);
    if (error)
        return std::nullopt;
    // Mapped addresses all begin with eight zero bytes, so without this step Slash64 would give
    // every one of them the same key.
    if (parsed.is_v6() && parsed.to_v6().is_v4_mapped())
        return ip::make_address_v4 (ip::v4_mapped, parsed.to_v6());
    return parsed;
}

std::string Slash64 (const ip::address_v6& address)
{
    auto bytes = address.to_bytes();
    for (std::size_t i = 8; i < bytes.size(); ++i)
        bytes[i] = 0;
    return ip::address_v6 (bytes).to_string() + "/64";
}

} // namespace

std::string Of (const std::string& address)
{
    const auto parsed = Parsed (address);
    if (! parsed)
        return address;
    if (parsed->is_v6())
        return Slash64 (parsed->to_v6());
    auto bytes = parsed->to_v4().to_bytes();
    // Clears the host byte, so addresses that differ only in their last number share one key.
    bytes[3] = 0;
    return ip::address_v4 (bytes).to_string() + "/24";
}

std::string Client (const std::string& address)
{
    const auto parsed = Parsed (address);
    if (! parsed)
        return address;
    return parsed->is_v6() ? Slash64 (parsed->to_v6()) : parsed->to_string();
}

} // namespace prismara::AddressPrefix
