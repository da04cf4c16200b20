#include "http/HttpServer.h"

#include "http/Listener.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <thread>
#include <unistd.h>
#include <vector>

namespace prismara
{

namespace
{

// Lines of the request log that may wait for a slow output, about a megabyte.
constexpr std::size_t requestLogQueue = 10000;

} // namespace

HttpServer::HttpServer (const Routes& routes, HttpSettings settings, ErrorLog& errors, RequestObserver observer)
    : settings (std::move (settings)), observer (std::move (observer)),
      requestLog (this->settings.logRequests ? std::make_unique<RequestLog> (STDOUT_FILENO, requestLogQueue) : nullptr),
      limits (this->settings.connectionsPerAddress, this->settings.maxConnections),
      // Once a stopping server has finished its requests its I/O ends; idle connections
      // are closed when the server is destroyed.
      underWay ([this] { io->stop(); }), io (std::make_unique<boost::asio::io_context> (this->settings.ioThreads)),
      workers (this->settings.workers), passwordLane (this->settings.strangersLane, this->settings.recognisedLane),
      context{ routes,  this->settings, this->observer, errors,   requestLog.get(),
               workers, pageWorker,     passwordLane,   underWay, untrustedProxyWarned },
      listener (std::make_unique<Listener> (*io, limits, context))
{
}

HttpServer::~HttpServer() = default;

int HttpServer::bind (const std::string& host, int port)
{
    return listener->bind (host, port);
}

void HttpServer::run()
{
    // A request at a worker has no I/O pending; the I/O threads must wait for its reply
    // all the same, so they run until told to stop.
    const auto busy = boost::asio::make_work_guard (*io);
    std::vector<std::thread> others;
    for (int i = 1; i < settings.ioThreads; ++i)
        others.emplace_back ([this] { io->run(); });
    io->run();
    for (auto& thread : others)
        thread.join();
    {
        std::lock_guard<std::mutex> lock (runMutex);
        runFinished = true;
    }
    runEnded.notify_all();
}

void HttpServer::stop()
{
    listener->stop ([this] { underWay.stop(); });
    std::unique_lock<std::mutex> lock (runMutex);
    runEnded.wait (lock, [this] { return runFinished; });
}

} // namespace prismara
