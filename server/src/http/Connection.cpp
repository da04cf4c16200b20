#include "http/Connection.h"

#include "http/PercentEscapes.h"
#include "http/StatusTexts.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <cstdio>
#include <ctime>
#include <exception>
#include <sys/socket.h>
#include <utility>

namespace prismara
{

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace
{

constexpr const char* textType = "text/plain; charset=utf-8";
constexpr const char continueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";
// Bytes asked for by a read that waits for a request's first byte or drains a closing
// connection; reads of a request itself size their buffer to what they need.
constexpr std::size_t readChunk = 1024;
// How long a closing connection goes on reading what its client still sends: closing a
// socket with unread bytes resets it, and the client may lose the reply it has not read.
constexpr auto lingerTime = std::chrono::seconds (2);

// Keeps a client-chosen path from writing control characters into the log.
std::string printable (const std::string& text)
{
    std::string safe = text.substr (0, 200);
    for (char& c : safe)
        if (static_cast<unsigned char> (c) < 0x20 || c == 0x7F)
            c = '?';
    return safe;
}

void logRequest (const std::string& clientAddress, const std::string& method, const std::string& path, int status,
                 double milliseconds)
{
    const std::time_t now = std::time (nullptr);
    std::tm utc{};
    gmtime_r (&now, &utc);
    char stamp[32];
    std::strftime (stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::printf ("%s %s %s %s %d %.1f ms\n", stamp, printable (clientAddress).c_str(), printable (method).c_str(),
                 printable (path).c_str(), status, milliseconds);
    std::fflush (stdout);
}

// The path of a request target without its query, percent escapes decoded; a broken
// escape is kept as it came, and matches no route.
std::string pathOf (beast::string_view target)
{
    target = target.substr (0, target.find_first_of ("?#"));
    const std::string_view path (target.data(), target.size());
    return decodePercentEscapes (path, false).value_or (std::string (path));
}

// The status for a request that could not be read, or 0 when there is nobody to tell:
// the client left, or was too slow.
int statusForUnreadable (const beast::error_code& error)
{
    if (error == http::error::body_limit)
        return 413;
    if (error == http::error::header_limit)
        return 431;
    const bool malformed = error.category() == http::make_error_code (http::error::end_of_stream).category() &&
                           error != http::error::end_of_stream && error != http::error::partial_message;
    return malformed ? 400 : 0;
}

// The status of a request refused for its form alone, 0 for none. The parser itself
// refuses a body whose length reads two ways (lengths that differ, or a length beside
// Transfer-Encoding).
int statusForShape (const http::request_parser<http::string_body>& parser)
{
    const auto& header = parser.get();
    // A coding other than chunked leaves the body's end unknown; a proxy in front may find
    // another end, and the rest of the body would pass as a request of its own.
    if (header.count (http::field::transfer_encoding) > 0 && ! parser.chunked())
        return 400;
    // The routes take URL-encoded form fields only.
    if (beast::iequals (header[http::field::content_type].substr (0, 10), "multipart/"))
        return 415;
    return 0;
}

// How a reply is written: in the request's HTTP version, and whether the connection stays.
struct Reply
{
    unsigned version;
    bool keepAlive;
};

bool carriesBody (int status)
{
    return status >= 200 && status != 204 && status != 304;
}

// The reply as it goes on the wire. A refusal without text of its own gets the usual one.
std::string replyBytes (const HttpResponse& content, Reply form)
{
    std::string body, type = content.contentType;
    if (carriesBody (content.status))
        body = content.body;
    if (content.status >= 400 && body.empty())
    {
        body = textForStatus (content.status);
        type = textType;
    }
    const auto reason = http::obsolete_reason (static_cast<http::status> (content.status));
    std::string bytes = form.version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    bytes += std::to_string (content.status) + " " + std::string (reason.data(), reason.size()) + "\r\n";
    if (carriesBody (content.status))
        bytes += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string (body.size()) + "\r\n";
    // The routes' own fields; their names and values are the server's, never a player's.
    for (const auto& [name, value] : content.headers)
        bytes += name + ": " + value + "\r\n";
    if (! form.keepAlive)
        bytes += "Connection: close\r\n";
    else if (form.version == 10)
        bytes += "Connection: keep-alive\r\n";
    return bytes + "\r\n" + body;
}

// Sends what the socket takes without waiting; the rest is left to the I/O threads.
std::size_t sendNow (int socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size())
    {
        const auto written = ::send (socket, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written <= 0)
            break;
        sent += static_cast<std::size_t> (written);
    }
    return sent;
}

// Runs on a worker. The routes answer the failures a player is told of; anything else
// thrown is the server's own problem, for the operator's log, and the player learns only
// that there was one.
HttpResponse runRoute (const Routes::Route& route, const HttpRequest& request, ErrorLog& errors)
{
    try
    {
        return route.handler (request);
    }
    catch (const std::exception& error)
    {
        errors.write (std::string ("internal error: ") + error.what());
    }
    catch (...)
    {
        errors.write ("internal error of unknown kind");
    }
    HttpResponse failure;
    failure.status = 500;
    return failure;
}

} // namespace

Connection::Connection (net::ip::tcp::socket socket, std::string peerAddress, ConnectionLimits::Slot slot,
                        const ConnectionContext& context)
    : stream (std::move (socket)), peerAddress (std::move (peerAddress)), slot (std::move (slot)), context (context)
{
}

void Connection::start()
{
    net::dispatch (stream.get_executor(), [self = shared_from_this()] { self->readHeader(); });
}

void Connection::waitForRequest()
{
    // Bytes of the next request may have come with the last one.
    if (buffer.size() > 0)
        return readHeader();
    // Idle until the next request's first byte, from which its own deadline runs.
    stream.expires_after (context.settings.keepAlive);
    stream.async_read_some (buffer.prepare (readChunk),
                            [self = shared_from_this()] (beast::error_code error, std::size_t bytes)
                            {
                                if (error)
                                    return;
                                self->buffer.commit (bytes);
                                self->readHeader();
                            });
}

void Connection::readHeader()
{
    route = nullptr;
    path.clear();
    parser.emplace();
    parser->body_limit (context.settings.maxBodyBytes);
    stream.expires_after (context.settings.headerTime);
    http::async_read_header (stream, buffer, *parser,
                             [self = shared_from_this()] (beast::error_code error, std::size_t)
                             { self->headerRead (error); });
}

void Connection::headerRead (beast::error_code error)
{
    arrival = std::chrono::steady_clock::now();
    const int unreadable = error ? statusForUnreadable (error) : 0;
    if (error && unreadable == 0)
        return;
    underWay = context.underWay.begin();
    if (! underWay)
        return;
    const auto& header = parser->get();
    path = pathOf (header.target());
    if (unreadable != 0)
        return refuse (unreadable);
    if (const int status = statusForShape (*parser))
        return refuse (status);
    route = context.routes.find (std::string (header.method_string()), path);
    // Refused at once: the body, if any, is not worth waiting for.
    if (route == nullptr)
        return refuse (404);
    if (parser->is_done())
        return handOver();
    if (! beast::iequals (header[http::field::expect], "100-continue"))
        return readBody();
    stream.expires_after (context.settings.writeTime);
    net::async_write (stream, net::buffer (continueLine, sizeof continueLine - 1),
                      [self = shared_from_this()] (beast::error_code written, std::size_t)
                      {
                          if (! written)
                              self->readBody();
                      });
}

void Connection::readBody()
{
    stream.expires_after (context.settings.bodyTime);
    http::async_read (stream, buffer, *parser,
                      [self = shared_from_this()] (beast::error_code error, std::size_t) { self->bodyRead (error); });
}

void Connection::bodyRead (beast::error_code error)
{
    if (! error)
        return handOver();
    if (const int status = statusForUnreadable (error))
        refuse (status);
}

void Connection::handOver()
{
    auto& request = parser->get();
    HttpRequest exchange{ std::string (request.method_string()), path, std::move (request.body()), clientAddress() };
    context.workers.submit (
        [self = shared_from_this(), chosen = route, exchange = std::move (exchange), version = request.version(),
         keepAlive = request.keep_alive()]
        {
            const auto content = runRoute (*chosen, exchange, self->context.errors);
            const Reply form{ version, keepAlive && ! self->context.underWay.stopping() };
            auto bytes = replyBytes (content, form);
            // While a request is at a worker its connection has no operation pending, so the
            // worker may send the reply itself: the client need not wait for an I/O thread.
            const auto sent = sendNow (self->stream.socket().native_handle(), bytes);
            bytes.erase (0, sent);
            net::post (self->stream.get_executor(),
                       [self, status = content.status, form, rest = std::move (bytes)]() mutable
                       { self->finishReply (status, form.keepAlive, std::move (rest)); });
        });
}

void Connection::refuse (int status)
{
    HttpResponse content;
    content.status = status;
    // A request whose body was left unread cannot be followed by another on this connection.
    const Reply form{ parser->get().version(),
                      parser->is_done() && parser->get().keep_alive() && ! context.underWay.stopping() };
    finishReply (status, form.keepAlive, replyBytes (content, form));
}

void Connection::finishReply (int status, bool keepAlive, std::string unsent)
{
    replyStatus = status;
    replyKeepAlive = keepAlive;
    if (unsent.empty())
        return replyWritten ({});
    pending = std::move (unsent);
    stream.expires_after (context.settings.writeTime);
    net::async_write (stream, net::buffer (pending),
                      [self = shared_from_this()] (beast::error_code error, std::size_t)
                      { self->replyWritten (error); });
}

void Connection::replyWritten (beast::error_code error)
{
    record();
    underWay.reset();
    if (error)
        return;
    if (replyKeepAlive && ! context.underWay.stopping())
        return waitForRequest();
    closeGently();
}

void Connection::closeGently()
{
    beast::error_code ignored;
    stream.socket().shutdown (net::ip::tcp::socket::shutdown_send, ignored);
    buffer.consume (buffer.size());
    stream.expires_after (lingerTime);
    drain();
}

void Connection::drain()
{
    stream.async_read_some (buffer.prepare (readChunk),
                            [self = shared_from_this()] (beast::error_code error, std::size_t)
                            {
                                if (! error)
                                    self->drain();
                            });
}

void Connection::record() const
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - arrival;
    if (context.observer)
        context.observer (route != nullptr ? route->name : std::string(), replyStatus, elapsed.count());
    if (context.settings.logRequests)
        logRequest (clientAddress(), std::string (parser->get().method_string()), path, replyStatus,
                    elapsed.count() * 1000.0);
}

std::string Connection::clientAddress() const
{
    const auto& header = parser->get();
    const auto forwarded = header.find ("X-Real-IP");
    if (forwarded != header.end() && context.settings.trustsProxyAt (peerAddress))
        return std::string (forwarded->value());
    return peerAddress;
}

} // namespace prismara
