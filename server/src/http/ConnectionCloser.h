#pragma once

#include <httplib.h>

namespace prismara
{

// Ends the connection a request came on, once its reply is written. The HTTP library
// keeps every connection open for the next request, even after a refusal that left the
// body unread; the unread bytes would then be taken for a request of their own, which a
// proxy in front would have passed on as body (request smuggling).
class ConnectionCloser
{
public:
    ConnectionCloser();
    ~ConnectionCloser();
    ConnectionCloser (const ConnectionCloser&) = delete;
    ConnectionCloser& operator= (const ConnectionCloser&) = delete;

    // Call on the thread serving the request, after its reply went out.
    void close (const httplib::Request& request) const;

private:
    // The read end of a pipe nobody writes to. It takes the place of the closed socket's
    // descriptor, so the library waits on it until its keep-alive time-out and then
    // closes it, instead of reading what the client sent after the refused request.
    int quietEnd = -1;
    int writeEnd = -1;
};

} // namespace prismara
