#pragma once

#include "http/ConnectionContext.h"
#include "http/ConnectionLimits.h"
#include "http/ErrorLog.h"
#include "http/HttpSettings.h"
#include "http/PasswordLane.h"
#include "http/RequestLog.h"
#include "http/RequestsUnderWay.h"
#include "http/Routes.h"
#include "http/WorkerPool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace boost::asio
{
class io_context;
}

namespace prismara
{

class Listener;

// Carries HTTP requests to the routes and their replies back. A few I/O threads read
// requests and write replies without ever blocking; each request that arrived whole is
// run by a worker. Requests are refused here for their form (ambiguous lengths, multipart
// bodies, oversized bodies, unknown paths) before any route sees them, and a failure
// thrown by a route is logged and answered 500.
class HttpServer
{
public:
    // Failures that the routes leave unanswered are written to errors, which outlives the server.
    HttpServer (const Routes& routes, HttpSettings settings, ErrorLog& errors, RequestObserver observer = {});
    ~HttpServer();
    HttpServer (const HttpServer&) = delete;
    HttpServer& operator= (const HttpServer&) = delete;

    // Binds to the address; port 0 picks a free port. Returns the port bound to, or
    // throws std::runtime_error.
    int bind (const std::string& host, int port);
    // Serves until stop() is called; requests under way are finished first.
    void run();
    // Stops run() from another thread and waits until it has returned. run() must have
    // been started (or be about to start) on some thread.
    void stop();

private:
    const HttpSettings settings;
    const RequestObserver observer;
    std::unique_ptr<RequestLog> requestLog;
    ConnectionLimits limits;
    RequestsUnderWay underWay;
    // Destroyed after the listener and the workers, and before what connections use.
    std::unique_ptr<boost::asio::io_context> io;
    WorkerPool workers;
    WorkerPool pageWorker{ 1, WorkerPool::Priority::background };
    PasswordLane passwordLane;
    std::atomic<bool> untrustedProxyWarned{ false };
    const ConnectionContext context;
    std::unique_ptr<Listener> listener;
    std::mutex runMutex;
    std::condition_variable runEnded;
    bool runFinished = false;
};

} // namespace prismara
