/*
 * Reads IP addresses and prefixes from text and tests clients against the trusted proxies. Text
 * becomes an address through Parsed, which reduces IPv4-mapped IPv6 to IPv4, so the rest of the
 * code meets one form per client. Proxies are kept as networks in one list per family, and a
 * client is compared only with the list of its own family.
 */
#include "http/IpAddresses.h"

#include <boost/asio/ip/address.hpp>
#include <stdexcept>

namespace prismara
{

namespace ip = boost::asio::ip;

namespace
{

std::optional<ip::address> Parsed (std::string_view text)
{
    boost::system::error_code error;
    const auto address = ip::make_address (text, error);
    if (error)
        return std::nullopt;
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return ip::make_address_v4 (ip::v4_mapped, address.to_v6());
    return address;
}

// Strips spaces only; a tab stays and makes the entry fail to parse.
std::string_view Trimmed (std::string_view text)
{
    const auto first = text.find_first_not_of (' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr (first, text.find_last_not_of (' ') - first + 1);
}

} // namespace

std::optional<std::string> IpAddresses::canonical (std::string_view text)
{
    const auto address = Parsed (text);
    if (! address)
        return std::nullopt;
    return address->to_string();
}

bool IpAddresses::isLoopback (const std::string& address)
{
    const auto known = Parsed (address);
    return known && known->is_loopback();
}

TrustedProxies TrustedProxies::parse (std::string_view list)
{
    TrustedProxies proxies;
    while (! list.empty())
    {
        const auto comma = list.find (',');
        const auto entry = Trimmed (list.substr (0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr (comma + 1);
        const auto slash = entry.find ('/');
        const auto address = Parsed (entry.substr (0, slash));
        // A bare address becomes a prefix of full length, which covers that one host.
        int bits = address && address->is_v4() ? 32 : 128;
        if (address && slash != std::string_view::npos)
        {
            const auto digits = entry.substr (slash + 1);
            const bool number = ! digits.empty() && digits.size() <= 3 &&
                                digits.find_first_not_of ("0123456789") == std::string_view::npos;
            bits = number ? std::stoi (std::string (digits)) : -1;
        }
        if (! address || bits < 0 || bits > (address->is_v4() ? 32 : 128))
            throw std::invalid_argument ("--trust-proxy takes addresses and prefixes such as 10.0.0.0/8, not '" +
                                         std::string (entry) + "'");
        if (address->is_v4())
            proxies.v4.push_back (ip::network_v4 (address->to_v4(), static_cast<unsigned short> (bits)).canonical());
        else
            proxies.v6.push_back (ip::network_v6 (address->to_v6(), static_cast<unsigned short> (bits)).canonical());
    }
    return proxies;
}

TrustedProxies TrustedProxies::loopback()
{
    return parse ("127.0.0.1,::1");
}

bool TrustedProxies::hasWidePrefix() const
{
    // The limits themselves are not wide: /8 passes, /7 does not.
    for (const auto& network : v4)
        if (network.prefix_length() < 8)
            return true;
    for (const auto& network : v6)
        if (network.prefix_length() < 32)
            return true;
    return false;
}

bool TrustedProxies::contain (const std::string& address) const
{
    const auto known = Parsed (address);
    if (! known)
        return false;
    if (known->is_v4())
    {
        // is_subnet_of holds only for a strictly shorter prefix, so a /32 entry matches its host
        // through the equality test.
        const ip::network_v4 single (known->to_v4(), 32);
        for (const auto& network : v4)
            if (single == network || single.is_subnet_of (network))
                return true;
        return false;
    }
    const ip::network_v6 single (known->to_v6(), 128);
    for (const auto& network : v6)
        if (single == network || single.is_subnet_of (network))
            return true;
    return false;
}

} // namespace prismara
