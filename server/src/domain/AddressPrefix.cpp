#include "domain/AddressPrefix.h"

#include <boost/asio/ip/address.hpp>

namespace prismara::AddressPrefix
{

std::string Of (const std::string& address)
{
    namespace ip = boost::asio::ip;
    boost::system::error_code error;
    auto parsed = ip::make_address (address, error);
    if (error)
        return address;
    if (parsed.is_v6() && parsed.to_v6().is_v4_mapped())
        parsed = ip::make_address_v4 (ip::v4_mapped, parsed.to_v6());
    if (parsed.is_v4())
    {
        auto bytes = parsed.to_v4().to_bytes();
        bytes[3] = 0;
        return ip::address_v4 (bytes).to_string() + "/24";
    }
    auto bytes = parsed.to_v6().to_bytes();
    for (std::size_t i = 8; i < bytes.size(); ++i)
        bytes[i] = 0;
    return ip::address_v6 (bytes).to_string() + "/64";
}

} // namespace prismara::AddressPrefix
