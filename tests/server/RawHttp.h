#pragma once

#include <string>

namespace prismara::test
{

// One HTTP exchange written byte for byte over a fresh loopback connection, for requests
// an ordinary client library would not send, or from another loopback source address.
class RawHttp
{
public:
    // Sends the request from sourceAddress (any 127.x.y.z) to 127.0.0.1:port and returns
    // everything the server sent until it closed the connection. Bytes in sentAfterReply
    // follow once the first bytes of a reply have arrived.
    static std::string exchange (int port, const std::string& request, const std::string& sourceAddress = "127.0.0.1",
                                 const std::string& sentAfterReply = {});

    // A form POST of the script from sourceAddress, asking the server to close afterwards.
    static std::string postFrom (int port, const std::string& sourceAddress, const std::string& script,
                                 const std::string& formBody);

    // The status code of a response, 0 when there was none.
    static int status (const std::string& response);
    // What follows the response's header block.
    static std::string body (const std::string& response);
};

} // namespace prismara::test
