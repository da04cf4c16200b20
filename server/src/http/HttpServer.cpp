#include "http/HttpServer.h"

#include "http/Replies.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>

namespace prismara
{

namespace
{

constexpr const char* textType = "text/plain; charset=utf-8";
constexpr int listenBacklog = 1024;

// When the request now being handled on this thread started, and the route that took it;
// for the log line and the observer.
thread_local std::chrono::steady_clock::time_point requestStart;
thread_local const Routes::Route* requestRoute = nullptr;

// Keeps a client-chosen path from writing control characters into the log.
std::string printable (const std::string& text)
{
    std::string safe = text.substr (0, 200);
    for (char& c : safe)
        if (static_cast<unsigned char> (c) < 0x20 || c == 0x7F)
            c = '?';
    return safe;
}

void logRequest (const std::string& clientAddress, const httplib::Request& request, const httplib::Response& response,
                 double milliseconds)
{
    const std::time_t now = std::time (nullptr);
    std::tm utc{};
    gmtime_r (&now, &utc);
    char stamp[32];
    std::strftime (stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::printf ("%s %s %s %s %d %.1f ms\n", stamp, printable (clientAddress).c_str(),
                 printable (request.method).c_str(), printable (request.path).c_str(), response.status, milliseconds);
    std::fflush (stdout);
}

// A request without a length or chunked encoding has no body; asking the library to read
// one would wait for the read time-out.
bool hasBody (const httplib::Request& request)
{
    return request.has_header ("Content-Length") || request.has_header ("Transfer-Encoding");
}

// A body whose length could be read two ways: a proxy in front may take one reading and
// this server the other, and the rest of the body would pass as a request of its own.
bool hasAmbiguousLength (const httplib::Request& request)
{
    const auto lengths = request.get_header_value_count ("Content-Length");
    if (lengths == 0)
        return false;
    if (request.has_header ("Transfer-Encoding"))
        return true;
    const auto first = request.get_header_value ("Content-Length", 0);
    if (first.empty() || first.find_first_not_of ("0123456789") != std::string::npos)
        return true;
    for (std::size_t i = 1; i < lengths; ++i)
        if (request.get_header_value ("Content-Length", i) != first)
            return true;
    return false;
}

// The status of a request refused for its form before any script sees it, 0 for none.
int statusForShape (const httplib::Request& request)
{
    if (hasAmbiguousLength (request))
        return 400;
    // The scripts take URL-encoded form fields only.
    if (request.is_multipart_form_data())
        return 415;
    return 0;
}

} // namespace

HttpServer::HttpServer (const Routes& routes, HttpSettings settings, RequestObserver observer)
    : routes (routes), settings (std::move (settings)), observer (std::move (observer))
{
    const int threads = this->settings.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool (static_cast<std::size_t> (threads)); };
    // Without TCP_NODELAY a keep-alive client waits on Nagle's algorithm for every reply.
    server.set_tcp_nodelay (true);
    server.set_payload_max_length (this->settings.maxBodyBytes);
    server.set_read_timeout (this->settings.readTimeoutSeconds, 0);
    server.set_write_timeout (this->settings.readTimeoutSeconds, 0);
    server.set_keep_alive_timeout (this->settings.keepAliveSeconds);
    server.set_keep_alive_max_count (100000);
    server.set_socket_options (
        [this] (int socket)
        {
            // Only SO_REUSEADDR: the library's default adds SO_REUSEPORT, with which a second
            // server started on the same port would silently share it instead of failing.
            const int on = 1;
            setsockopt (socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            listeningSocket = socket;
        });
    server.set_pre_routing_handler (
        [] (const httplib::Request& request, httplib::Response& response)
        {
            requestStart = std::chrono::steady_clock::now();
            requestRoute = nullptr;
            const int refusal = statusForShape (request);
            if (refusal == 0)
                return httplib::Server::HandlerResponse::Unhandled;
            // The body is left unread, so the connection cannot carry another request.
            response.status = refusal;
            response.set_header ("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        });
    // Without this the library names the exception in a response header.
    server.set_exception_handler (
        [this] (const httplib::Request&, httplib::Response& response, std::exception_ptr failure)
        {
            const auto reply = Replies::forException (failure, errors);
            response.status = reply.status;
            response.set_content (reply.text, textType);
        });
    server.set_error_handler (
        [] (const httplib::Request&, httplib::Response& response)
        {
            if (response.body.empty())
                response.set_content (Replies::textForStatus (response.status), textType);
        });
    // The library calls its logger once the reply is written.
    server.set_logger (
        [this] (const httplib::Request& request, const httplib::Response& response)
        {
            if (response.get_header_value ("Connection") == "close" &&
                request.get_header_value ("Connection") != "close")
                closer.close (request);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - requestStart;
            if (this->observer)
                this->observer (requestRoute != nullptr ? requestRoute->name : std::string(), response.status,
                                elapsed.count());
            if (this->settings.logRequests)
                logRequest (clientAddress (request), request, response, elapsed.count() * 1000.0);
        });
    server.Post (".*",
                 [this] (const httplib::Request& request, httplib::Response& response,
                         const httplib::ContentReader& readContent) { handle (request, response, &readContent); });
    server.Get (".*", [this] (const httplib::Request& request, httplib::Response& response)
                { handle (request, response, nullptr); });
}

int HttpServer::bind (const std::string& host, int port)
{
    const int bound = port == 0 ? server.bind_to_any_port (host) : (server.bind_to_port (host, port) ? port : -1);
    if (bound < 0)
        throw std::runtime_error ("cannot listen on " + host + ":" + std::to_string (port) + " (is the port in use?)");
    // The library listens with a backlog of 5, which drops connections when many players
    // connect at once; listening again on the bound socket only enlarges the queue.
    if (listeningSocket >= 0)
        ::listen (listeningSocket, listenBacklog);
    return bound;
}

void HttpServer::run()
{
    server.listen_after_bind();
    {
        std::lock_guard<std::mutex> lock (runMutex);
        runFinished = true;
    }
    runEnded.notify_all();
}

void HttpServer::stop()
{
    // A stop that reaches the library before run() has started listening is lost, so
    // repeat it until run() has returned.
    std::unique_lock<std::mutex> lock (runMutex);
    while (! runFinished)
    {
        server.stop();
        runEnded.wait_for (lock, std::chrono::milliseconds (50));
    }
}

void HttpServer::handle (const httplib::Request& request, httplib::Response& response,
                         const httplib::ContentReader* readContent)
{
    requestRoute = routes.find (request.method, request.path);
    if (requestRoute == nullptr)
    {
        // Answered at once, without waiting for a body nobody will read.
        response.status = 404;
        if (readContent != nullptr)
            response.set_header ("Connection", "close");
        return;
    }
    HttpRequest exchange{ request.method, request.path, {}, clientAddress (request) };
    bool tooLarge = false;
    const bool complete = readContent == nullptr || ! hasBody (request) ||
                          (*readContent) (
                              [&] (const char* data, std::size_t length)
                              {
                                  tooLarge = exchange.body.size() + length > settings.maxBodyBytes;
                                  if (! tooLarge)
                                      exchange.body.append (data, length);
                                  return ! tooLarge;
                              });
    if (! complete)
    {
        // The library itself answers 413 to a declared length over the limit.
        response.status = tooLarge || response.status == 413 ? 413 : 400;
        response.set_header ("Connection", "close");
        return;
    }
    HttpResponse reply;
    try
    {
        reply = requestRoute->handler (exchange);
    }
    catch (...)
    {
        const auto failure = Replies::forException (std::current_exception(), errors);
        reply.status = failure.status;
        reply.body = failure.text;
    }
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header (name, value);
    response.set_content (reply.body, reply.contentType);
}

std::string HttpServer::clientAddress (const httplib::Request& request) const
{
    const bool fromThisMachine = request.remote_addr == "127.0.0.1" || request.remote_addr == "::1";
    if (settings.trustProxy && fromThisMachine && request.has_header ("X-Real-IP"))
        return request.get_header_value ("X-Real-IP");
    return request.remote_addr;
}

} // namespace prismara
