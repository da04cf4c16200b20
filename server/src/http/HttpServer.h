#pragma once

#include "http/ConnectionCloser.h"
#include "http/ErrorLog.h"
#include "http/Routes.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>

namespace prismara
{

struct HttpSettings
{
    // Each open connection holds a thread while it lives, so the pool is sized for slow
    // or idle clients as well as for busy ones.
    int threads = 128;
    std::size_t maxBodyBytes = 256 * 1024;
    int readTimeoutSeconds = 5;
    int keepAliveSeconds = 5;
    // Take the client's address from X-Real-IP when the connection comes from a reverse
    // proxy on this machine.
    bool trustProxy = false;
    bool logRequests = true;
};

// Called once a reply is written: the route's name (empty when no route took the request),
// the status and the seconds from the request's arrival.
using RequestObserver = std::function<void (const std::string& route, int status, double seconds)>;

// Carries HTTP requests to the routes and their replies back. Requests are refused here
// for their form (ambiguous lengths, multipart bodies, oversized bodies, unknown paths)
// before any route sees them, and a failure thrown by a route becomes a refusal.
class HttpServer
{
public:
    HttpServer (const Routes& routes, HttpSettings settings, RequestObserver observer = {});

    // Binds to the address; port 0 picks a free port. Returns the port bound to, or
    // throws std::runtime_error.
    int bind (const std::string& host, int port);
    // Serves until stop() is called; requests under way are finished first.
    void run();
    // Stops run() from another thread and waits until it has returned. run() must have
    // been started (or be about to start) on some thread.
    void stop();

private:
    void handle (const httplib::Request& request, httplib::Response& response,
                 const httplib::ContentReader* readContent);
    std::string clientAddress (const httplib::Request& request) const;

    const Routes& routes;
    const HttpSettings settings;
    const RequestObserver observer;
    ConnectionCloser closer;
    ErrorLog errors{ stderr, std::chrono::minutes (1) };
    httplib::Server server;
    int listeningSocket = -1;
    std::mutex runMutex;
    std::condition_variable runEnded;
    bool runFinished = false;
};

} // namespace prismara
