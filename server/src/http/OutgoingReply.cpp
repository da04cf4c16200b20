/*
 * Sends a reply as two pieces, head and body, without joining them. A single count of bytes sent
 * spans both, and rest() derives from it what remains, for sendNow or for a later write.
 */
#include "http/OutgoingReply.h"

#include <sys/socket.h>
#include <utility>

namespace prismara
{

OutgoingReply::OutgoingReply (std::string head, std::shared_ptr<const std::string> body)
    : head (std::move (head)), body (std::move (body))
{
}

void OutgoingReply::sendNow (int socket)
{
    while (! finished())
    {
        const auto buffers = rest();
        iovec pieces[2];
        for (std::size_t i = 0; i < 2; ++i)
            pieces[i] = { const_cast<void*> (buffers[i].data()), buffers[i].size() };
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = 2;
        // A full socket or a closed connection ends the loop with sent unchanged; MSG_NOSIGNAL
        // prevents SIGPIPE.
        const auto written = ::sendmsg (socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written <= 0)
            return;
        sent += static_cast<std::size_t> (written);
    }
}

std::array<boost::asio::const_buffer, 2> OutgoingReply::rest() const
{
    // With a head of 100 bytes and 130 sent, the head piece is empty and the body resumes at 30.
    const auto headSent = std::min (sent, head.size());
    const auto bodySent = sent - headSent;
    return { boost::asio::buffer (head.data() + headSent, head.size() - headSent),
             body ? boost::asio::buffer (body->data() + bodySent, body->size() - bodySent)
                  : boost::asio::const_buffer() };
}

} // namespace prismara
