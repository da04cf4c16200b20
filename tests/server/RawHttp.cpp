/*
 * Speaks HTTP over a plain socket, so that tests decide each byte sent and see the reply as it
 * came. A form POST is built as text and handed to the same exchange that takes ready-made
 * requests. The exchange connects, sends, gathers the reply until the server closes or a limit is
 * reached, and closes the socket. The string it returns is then taken apart by the two parsing
 * helpers, which keep no state.
 */
#include "RawHttp.h"

#include "LoopbackSocket.h"

#include <chrono>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace prismara::test
{

namespace
{

// A single send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
// the server has already closed into an error return instead of a SIGPIPE that would end the test
// program.
void SendAll (int socket, const std::string& bytes)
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
    const int socket = ConnectFromLoopback (sourceAddress, port);
    if (socket < 0)
        return {};
    // A safety net so a server that never answers, or never stops answering, fails the test
    // instead of hanging it or filling its memory.
    constexpr auto patience = std::chrono::seconds (30);
    constexpr std::size_t mostBytes = 1 << 20;
    timeval limit{ patience.count(), 0 };
    // This bounds one recv only; a server that trickles bytes would restart it each time, so
    // giveUpAt bounds the whole loop as well.
    setsockopt (socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const auto giveUpAt = std::chrono::steady_clock::now() + patience;
    SendAll (socket, request);
    std::string response;
    char buffer[4096];
    while (response.size() < mostBytes && std::chrono::steady_clock::now() < giveUpAt)
    {
        const auto received = ::recv (socket, buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        // The response is empty only before the first append, so the late bytes go out once.
        if (response.empty())
            SendAll (socket, sentAfterReply);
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
    // Twelve characters are the nine of the prefix and three digits: "HTTP/1.1 404" gives 404. A
    // reply starting "HTTP/1.0" gives 0.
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
