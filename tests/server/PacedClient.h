#pragma once

#include <chrono>
#include <string>

namespace prismara::test
{

// A loopback connection that sends at the test's own pace, for clients that are slow on
// purpose, and tells what the server did meanwhile.
class PacedClient
{
public:
    enum class Outcome
    {
        open,     // nothing happened yet
        closed,   // the server ended the connection without sending anything
        answered, // the server sent something (kept in received())
    };

    // Connects from sourceAddress (any 127.x.y.z) to 127.0.0.1:port.
    explicit PacedClient (int port, const std::string& sourceAddress = "127.0.0.1");
    ~PacedClient();
    PacedClient (PacedClient&& other) noexcept;
    PacedClient& operator= (PacedClient&&) = delete;
    PacedClient (const PacedClient&) = delete;
    PacedClient& operator= (const PacedClient&) = delete;

    // Sends the bytes; false when the server had closed the connection.
    bool send (const std::string& bytes);
    // Waits up to `wait` for the server to close the connection or send something.
    Outcome await (std::chrono::milliseconds wait);
    // Waits up to `wait` for a whole response with a Content-Length; empty if none came.
    std::string awaitResponse (std::chrono::milliseconds wait);
    const std::string& received() const { return bytes; }

private:
    int socket = -1;
    std::string bytes;
};

} // namespace prismara::test
