#pragma once

#include <array>
#include <boost/asio/buffer.hpp>
#include <memory>
#include <string>

namespace prismara
{

// A reply's bytes on their way to the client: its own status line and header fields, and a
// body it may share with the replies of other connections (a page built once), so that a
// client that reads slowly holds no copy of it.
class OutgoingReply
{
public:
    OutgoingReply() = default;
    OutgoingReply (std::string head, std::shared_ptr<const std::string> body);

    // Sends what the socket takes without waiting.
    void sendNow (int socket);
    bool finished() const { return sent == head.size() + bodySize(); }
    // What is still to be sent; valid while this is neither changed nor destroyed.
    std::array<boost::asio::const_buffer, 2> rest() const;

private:
    std::size_t bodySize() const { return body ? body->size() : 0; }

    std::string head;
    std::shared_ptr<const std::string> body;
    std::size_t sent = 0;
};

} // namespace prismara
