#pragma once

#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prismara
{

// Client addresses as every layer keys them: one written form per address, an IPv4 client
// reaching an IPv6 socket (::ffff:a.b.c.d) written as IPv4, so that its trust, limits,
// sessions and log lines are those of the same client over IPv4.
class IpAddresses
{
public:
    // The address's one written form; empty for text that is no IP address.
    static std::optional<std::string> canonical (std::string_view text);

    // Whether a canonical address is this machine's own: 127.0.0.0/8 or ::1.
    static bool isLoopback (const std::string& address);
};

// The reverse proxies whose X-Real-IP is believed: addresses or prefixes.
class TrustedProxies
{
public:
    // Nobody.
    TrustedProxies() = default;
    // A comma-separated list of addresses and prefixes ("127.0.0.1,10.0.0.0/8,::1");
    // throws std::invalid_argument naming an entry that is neither.
    static TrustedProxies parse (std::string_view list);
    // A proxy on this machine: 127.0.0.1 and ::1.
    static TrustedProxies loopback();

    // Takes a canonical address.
    bool contain (const std::string& address) const;
    bool empty() const { return v4.empty() && v6.empty(); }
    // Whether a prefix is wider than a proxy's network can be, /8 for IPv4 and /32 for
    // IPv6 (such as 0.0.0.0/0): then clients far and wide may choose their own address.
    bool hasWidePrefix() const;

private:
    std::vector<boost::asio::ip::network_v4> v4;
    std::vector<boost::asio::ip::network_v6> v6;
};

} // namespace prismara
