/*
 * Finds the socket that carried a request by comparing the process's open descriptors with the
 * request's ports and peer address, then puts the read end of a pipe in its place. The constructor
 * makes one pipe, and each close duplicates its read end, so one object serves many connections.
 */
#include "http/ConnectionCloser.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace prismara
{

namespace
{

// The numeric address and port of a socket address, as the library writes them.
bool describe (const sockaddr_storage& address, std::string& host, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
    {
        const auto& v4 = reinterpret_cast<const sockaddr_in&> (address);
        inet_ntop (AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs (v4.sin_port);
    }
    else if (address.ss_family == AF_INET6)
    {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&> (address);
        inet_ntop (AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs (v6.sin6_port);
    }
    else
    {
        return false;
    }
    host = text;
    return true;
}

bool isConnectionOf (int descriptor, const httplib::Request& request)
{
    sockaddr_storage peer{};
    sockaddr_storage local{};
    socklen_t peerLength = sizeof peer;
    socklen_t localLength = sizeof local;
    std::string peerHost, localHost;
    int peerPort = 0, localPort = 0;
    // Ordinary files, pipes and listening sockets drop out here, as getpeername fails on them. The
    // client's address is compared as text, so it must be spelled as inet_ntop spells it.
    return getpeername (descriptor, reinterpret_cast<sockaddr*> (&peer), &peerLength) == 0 &&
           getsockname (descriptor, reinterpret_cast<sockaddr*> (&local), &localLength) == 0 &&
           describe (peer, peerHost, peerPort) && describe (local, localHost, localPort) &&
           peerPort == request.remote_port && localPort == request.local_port && peerHost == request.remote_addr;
}

} // namespace

ConnectionCloser::ConnectionCloser()
{
    int ends[2];
    if (pipe (ends) != 0)
        throw std::runtime_error ("cannot create a pipe");
    quietEnd = ends[0];
    // The write end is kept open though unused: once it closed, waits on the read end would wake
    // at once with end of file.
    writeEnd = ends[1];
}

ConnectionCloser::~ConnectionCloser()
{
    ::close (quietEnd);
    ::close (writeEnd);
}

void ConnectionCloser::close (const httplib::Request& request) const
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd", error))
    {
        const int descriptor = std::atoi (entry.path().filename().c_str());
        if (! isConnectionOf (descriptor, request))
            continue;
        // The reply is sent in full before the end of the connection.
        shutdown (descriptor, SHUT_WR);
        // In one step this closes the socket's descriptor and reuses its number, so no other
        // thread can be given that number in between. The library's later close hits the
        // duplicate, and quietEnd stays open for the next call.
        dup2 (quietEnd, descriptor);
        return;
    }
}

} // namespace prismara
