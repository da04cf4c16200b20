/*
 * Drives one TCP connection by hand. What arrives is appended to a buffer by await, and
 * awaitResponse cuts whole responses off its front, so bytes of a following response stay for the
 * next call. The descriptor has one owner: a move leaves -1 behind, which the destructor skips.
 */
#include "PacedClient.h"

#include "LoopbackSocket.h"

#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace prismara::test
{

namespace
{

// The length of a complete response at the start of the text, 0 while it is incomplete.
std::size_t CompleteResponseLength (const std::string& text)
{
    const auto headerEnd = text.find ("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return 0;
    const auto field = text.find ("Content-Length: ");
    if (field == std::string::npos || field > headerEnd)
        return 0;
    // Skips the 16 characters of "Content-Length: "; stoul then stops at the line's end. With the
    // blank line found at 60 and a length of 5, the response is 60 + 4 + 5 = 69 bytes.
    const auto length = std::stoul (text.substr (field + 16));
    const auto total = headerEnd + 4 + length;
    return text.size() >= total ? total : 0;
}

} // namespace

PacedClient::PacedClient (int port, const std::string& sourceAddress)
{
    socket = ConnectFromLoopback (sourceAddress, port);
    if (socket < 0)
        throw std::runtime_error ("cannot connect from " + sourceAddress);
}

PacedClient::~PacedClient()
{
    if (socket >= 0)
        ::close (socket);
}

PacedClient::PacedClient (PacedClient&& other) noexcept
    : socket (std::exchange (other.socket, -1)), bytes (std::move (other.bytes))
{
}

bool PacedClient::send (const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size())
    {
        // The kernel may take only part of the text, hence the loop. MSG_NOSIGNAL turns a write to
        // a closed connection into an error instead of a SIGPIPE that would end the test process.
        const auto written = ::send (socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += static_cast<std::size_t> (written);
    }
    return true;
}

PacedClient::Outcome PacedClient::await (std::chrono::milliseconds wait)
{
    pollfd watched{ socket, POLLIN, 0 };
    if (::poll (&watched, 1, static_cast<int> (wait.count())) <= 0)
        return Outcome::open;
    char buffer[4096];
    const auto received = ::recv (socket, buffer, sizeof buffer, 0);
    if (received <= 0)
        return Outcome::closed;
    bytes.append (buffer, static_cast<std::size_t> (received));
    return Outcome::answered;
}

std::string PacedClient::awaitResponse (std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (CompleteResponseLength (bytes) == 0)
    {
        // The time left is worked out anew in each round, so a response trickling in small pieces
        // cannot stretch the wait beyond the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || await (left) != Outcome::answered)
            return {};
    }
    const auto length = CompleteResponseLength (bytes);
    auto response = bytes.substr (0, length);
    bytes.erase (0, length);
    return response;
}

} // namespace prismara::test
