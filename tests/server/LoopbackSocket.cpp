/*
 * Opens TCP connections to the local machine from a chosen loopback address, so that the server
 * sees different clients. Both ends are turned into socket addresses first, and a malformed one
 * throws before a socket exists.
 */
#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace prismara::test
{

namespace
{

sockaddr_in Loopback (const std::string& address, int port)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons (static_cast<uint16_t> (port));
    // inet_pton returns 1 only for a well-formed dotted address, so host names are refused too.
    if (inet_pton (AF_INET, address.c_str(), &socketAddress.sin_addr) != 1)
        throw std::invalid_argument ("not an IPv4 address: " + address);
    return socketAddress;
}

} // namespace

int ConnectFromLoopback (const std::string& sourceAddress, int port)
{
    // Port 0 lets the system pick a free source port.
    const auto source = Loopback (sourceAddress, 0);
    const auto target = Loopback ("127.0.0.1", port);
    const int socket = ::socket (AF_INET, SOCK_STREAM, 0);
    // The source must be bound before connecting, or the system would choose the address itself.
    if (::bind (socket, reinterpret_cast<const sockaddr*> (&source), sizeof source) != 0 ||
        ::connect (socket, reinterpret_cast<const sockaddr*> (&target), sizeof target) != 0)
    {
        ::close (socket);
        return -1;
    }
    return socket;
}

} // namespace prismara::test
