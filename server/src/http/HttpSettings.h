#pragma once

#include "http/IpAddresses.h"
#include "http/PasswordLane.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace prismara
{

struct HttpSettings
{
    // Threads that run the routes and send their replies. Routes may block (a password
    // hash, a commit), so there are enough of them for the requests that wait at once.
    int workers = 64;
    // The password lane, which runs log-ins and new accounts, waiting for password hashes:
    // threads, how many requests a client network (IPv4 /24, IPv6 /64) may have in it at
    // once and how many wait in all, for strangers and for the clients the routes recognise.
    // A request finding no room gets 503.
    PasswordLane::Size strangersLane{ 4, 8, 256 };
    PasswordLane::Size recognisedLane{ 2, 8, 64 };
    // Threads that accept connections, read requests and write what a worker could not
    // send at once; they never block.
    int ioThreads = 2;
    std::size_t maxBodyBytes = 256 * 1024;
    // A request's line and headers must arrive within headerTime of its first byte (of the
    // connection's start, for its first request) and its body within bodyTime after them,
    // however the client spreads its bytes. Slower requests lose their connection.
    std::chrono::milliseconds headerTime = std::chrono::seconds (10);
    std::chrono::milliseconds bodyTime = std::chrono::seconds (10);
    // How long an idle connection waits for its next request, and a reply for its client.
    std::chrono::milliseconds keepAlive = std::chrono::seconds (5);
    std::chrono::milliseconds writeTime = std::chrono::seconds (10);
    // Connections open at once from one client address, and in all; connections past
    // either cap are closed as soon as they are accepted.
    int connectionsPerAddress = 64;
    int maxConnections = 10000;
    // Take the client's address from X-Real-IP when the connection comes from one of these
    // reverse proxies; their own connections then count only towards the total cap, as
    // they carry many players.
    TrustedProxies trustedProxies;
    bool logRequests = true;
};

// Called once a reply is written: the route's name (empty when no route took the request),
// the status and the seconds from the request's arrival.
using RequestObserver = std::function<void (const std::string& route, int status, double seconds)>;

} // namespace prismara
