#include "RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace prismara::test
{

namespace
{

sockaddr_in loopback (const std::string& address, int port)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons (static_cast<uint16_t> (port));
    if (inet_pton (AF_INET, address.c_str(), &socketAddress.sin_addr) != 1)
        throw std::invalid_argument ("not an IPv4 address: " + address);
    return socketAddress;
}

void sendAll (int socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size())
    {
        const auto written = ::send (socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return;
        sent += static_cast<std::size_t> (written);
    }
}

} // namespace

std::string RawHttp::exchange (int port, const std::string& request, const std::string& sourceAddress,
                               const std::string& sentAfterReply)
{
    const int socket = ::socket (AF_INET, SOCK_STREAM, 0);
    // A safety net so a server that never answers fails the test instead of hanging it.
    timeval limit{ 30, 0 };
    setsockopt (socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const auto source = loopback (sourceAddress, 0);
    const auto target = loopback ("127.0.0.1", port);
    if (::bind (socket, reinterpret_cast<const sockaddr*> (&source), sizeof source) != 0 ||
        ::connect (socket, reinterpret_cast<const sockaddr*> (&target), sizeof target) != 0)
    {
        ::close (socket);
        return {};
    }
    sendAll (socket, request);
    std::string response;
    char buffer[4096];
    for (;;)
    {
        const auto received = ::recv (socket, buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        if (response.empty())
            sendAll (socket, sentAfterReply);
        response.append (buffer, static_cast<std::size_t> (received));
    }
    ::close (socket);
    return response;
}

std::string RawHttp::postFrom (int port, const std::string& sourceAddress, const std::string& script,
                               const std::string& formBody)
{
    return exchange (port,
                     "POST /" + script +
                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                         std::to_string (formBody.size()) + "\r\n\r\n" + formBody,
                     sourceAddress);
}

int RawHttp::status (const std::string& response)
{
    if (response.compare (0, 9, "HTTP/1.1 ") != 0 || response.size() < 12)
        return 0;
    return std::stoi (response.substr (9, 3));
}

std::string RawHttp::body (const std::string& response)
{
    const auto end = response.find ("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr (end + 4);
}

} // namespace prismara::test
