#include "http/Connection.h"

#include "domain/AddressPrefix.h"
#include "http/IpAddresses.h"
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
std::string Printable (const std::string& text)
{
    std::string safe = text.substr (0, 200);
    for (char& c : safe)
        if (static_cast<unsigned char> (c) < 0x20 || c == 0x7F)
            c = '?';
    return safe;
}

std::string LogLine (const std::string& clientAddress, const std::string& method, const std::string& path, int status,
                     double milliseconds)
{
    const std::time_t now = std::time (nullptr);
    std::tm utc{};
    gmtime_r (&now, &utc);
    char stamp[32];
    std::strftime (stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    char rest[32];
    std::snprintf (rest, sizeof rest, " %d %.1f ms", status, milliseconds);
    return std::string (stamp) + " " + Printable (clientAddress) + " " + Printable (method) + " " + Printable (path) +
           rest;
}

// The path of a request target without its query, as it was sent. Escapes are not decoded:
// each path has one spelling, the one its route names, so that a proxy's rules for a path
// see every request answered there; another spelling (/%67allery) is no path of this server.
std::string PathOf (beast::string_view target)
{
    target = target.substr (0, target.find_first_of ("?#"));
    return std::string (target.data(), target.size());
}

// The status for a request that could not be read, or 0 when there is nobody to tell:
// the client left, or was too slow.
int StatusForUnreadable (const beast::error_code& error)
{
    if (error == http::error::body_limit)
        return 413;
    if (error == http::error::header_limit)
        return 431;
    const bool malformed = error.category() == http::make_error_code (http::error::end_of_stream).category() &&
                           error != http::error::end_of_stream && error != http::error::partial_message;
    return malformed ? 400 : 0;
}

// Whether the body's end is in doubt: a coding other than a lone chunked (identity, gzip,
// "chunked, identity", a second field) leaves it unknown to this server or to a proxy in
// front, which may find another end and pass the rest of the body on as a request of its
// own. The parser itself refuses lengths that differ, or a length beside Transfer-Encoding.
bool FramingInDoubt (const http::request_parser<http::string_body>& parser)
{
    const auto& header = parser.get();
    const auto codings = header.count (http::field::transfer_encoding);
    return codings > 1 || (codings == 1 && ! beast::iequals (header[http::field::transfer_encoding], "chunked"));
}

// The routes take URL-encoded form fields only.
bool IsMultipart (const http::request_parser<http::string_body>& parser)
{
    return beast::iequals (parser.get()[http::field::content_type].substr (0, 10), "multipart/");
}

// How a reply is written: in the request's HTTP version, whether the connection stays, and
// whether the body is left out (a reply to HEAD).
struct Reply
{
    unsigned version;
    bool keepAlive;
    bool headOnly;
};

bool CarriesBody (int status)
{
    return status >= 200 && status != 204 && status != 304;
}

// Whether the client's copy, named by If-None-Match, is the reply's: "*" or one of its tags,
// weak or strong, names the ETag.
bool ClientHasIt (std::string_view ifNoneMatch, const std::string& tag)
{
    while (! ifNoneMatch.empty())
    {
        const auto comma = ifNoneMatch.find (',');
        auto named = ifNoneMatch.substr (0, comma);
        ifNoneMatch = comma == std::string_view::npos ? std::string_view() : ifNoneMatch.substr (comma + 1);
        named.remove_prefix (std::min (named.find_first_not_of (' '), named.size()));
        named = named.substr (0, named.find_last_not_of (' ') + 1);
        if (named.substr (0, 2) == "W/")
            named.remove_prefix (2);
        if (named == "*" || named == tag)
            return true;
    }
    return false;
}

// A reply whose ETag the client already has goes out as 304 without its body.
HttpResponse UnlessUnchanged (HttpResponse content, std::string_view ifNoneMatch)
{
    for (const auto& [name, value] : content.headers)
        if (name == "ETag" && content.status == 200 && ClientHasIt (ifNoneMatch, value))
        {
            content.status = 304;
            content.body.clear();
            content.sharedBody.reset();
            break;
        }
    return content;
}

// The reply as it goes on the wire. A refusal without text of its own gets the usual one.
OutgoingReply ReplyBytes (HttpResponse content, Reply form)
{
    std::string type = content.contentType;
    if (content.status >= 400 && content.body.empty() && ! content.sharedBody)
    {
        content.body = TextForStatus (content.status);
        type = textType;
    }
    std::shared_ptr<const std::string> body;
    if (CarriesBody (content.status))
        body = content.sharedBody ? content.sharedBody : std::make_shared<const std::string> (std::move (content.body));
    const auto reason = http::obsolete_reason (static_cast<http::status> (content.status));
    std::string head = form.version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    head += std::to_string (content.status) + " " + std::string (reason.data(), reason.size()) + "\r\n";
    if (body)
        head += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string (body->size()) + "\r\n";
    // The routes' own fields; their names and values are the server's, never a player's.
    for (const auto& [name, value] : content.headers)
        head += name + ": " + value + "\r\n";
    if (! form.keepAlive)
        head += "Connection: close\r\n";
    else if (form.version == 10)
        head += "Connection: keep-alive\r\n";
    head += "\r\n";
    return OutgoingReply (std::move (head), form.headOnly ? nullptr : std::move (body));
}

// Runs on a worker. The routes answer the failures a player is told of; anything else
// thrown is the server's own problem, for the operator's log, and the player learns only
// that there was one.
HttpResponse RunRoute (const Routes::Route& route, const HttpRequest& request, ErrorLog& errors)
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
    const int unreadable = error ? StatusForUnreadable (error) : 0;
    if (error && unreadable == 0)
        return;
    underWay = context.underWay.begin();
    if (! underWay)
        return;
    const auto& header = parser->get();
    path = PathOf (header.target());
    if (unreadable != 0)
        return refuse (unreadable, Framing::inDoubt);
    if (FramingInDoubt (*parser))
        return refuse (400, Framing::inDoubt);
    // An HTTP/1.1 request names its host once; a proxy and this server could otherwise
    // disagree about which host a request is for.
    if (header.version() == 11 && header.count (http::field::host) != 1)
        return refuse (400);
    if (IsMultipart (*parser))
        return refuse (415);
    route = context.routes.find (std::string (header.method_string()), path);
    // Refused at once: the body, if any, is not worth waiting for.
    if (route == nullptr)
        return refuseMethodOrPath();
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
    if (const int status = StatusForUnreadable (error))
        refuse (status, Framing::inDoubt);
}

void Connection::handOver()
{
    auto& request = parser->get();
    warnOfUntrustedProxy();
    HttpRequest exchange{ std::string (request.method_string()), path, std::move (request.body()), clientAddress() };
    const auto network = AddressPrefix::Of (exchange.clientAddress);
    const bool recognised = route->recognised && route->recognised (exchange);
    const auto ifNoneMatch = request[http::field::if_none_match];
    std::function<void()> job = [self = shared_from_this(), chosen = route, exchange = std::move (exchange),
                                 version = request.version(), keepAlive = request.keep_alive(),
                                 ifNoneMatch = std::string (ifNoneMatch.data(), ifNoneMatch.size())]
    {
        const auto content = UnlessUnchanged (RunRoute (*chosen, exchange, self->context.errors), ifNoneMatch);
        const Reply form{ version, keepAlive && ! self->context.underWay.stopping(), exchange.method == "HEAD" };
        auto reply = ReplyBytes (content, form);
        // While a request is at a worker its connection has no operation pending, so the
        // worker may send the reply itself: the client need not wait for an I/O thread.
        reply.sendNow (self->stream.socket().native_handle());
        net::post (self->stream.get_executor(),
                   [self, status = content.status, form, rest = std::move (reply)]() mutable
                   { self->finishReply (status, form.keepAlive, std::move (rest)); });
    };
    if (route->lane == Routes::Lane::workers)
        return context.workers.submit (std::move (job));
    if (route->lane == Routes::Lane::pages)
        return context.pageWorker.submit (std::move (job));
    if (context.passwordLane.trySubmit (network, recognised, std::move (job)))
        return;
    HttpResponse busy;
    busy.status = 503;
    busy.body = BusyWithPasswords();
    busy.headers.emplace_back ("Retry-After", "1");
    refuse (busy, Framing::sound);
}

void Connection::refuseMethodOrPath()
{
    HttpResponse content;
    const auto allowed = context.routes.allowedMethods (path);
    content.status = allowed.empty() ? 404 : 405;
    if (! allowed.empty())
    {
        content.body = MethodNotAllowed (allowed);
        content.headers.emplace_back ("Allow", allowed);
    }
    refuse (std::move (content), Framing::sound);
}

void Connection::refuse (int status, Framing framing)
{
    HttpResponse content;
    content.status = status;
    refuse (std::move (content), framing);
}

void Connection::refuse (const HttpResponse& content, Framing framing)
{
    const auto& request = parser->get();
    // A request whose body was left unread, or whose end is in doubt, cannot be followed by
    // another on this connection.
    const Reply form{ request.version(),
                      framing == Framing::sound && parser->is_done() && request.keep_alive() &&
                          ! context.underWay.stopping(),
                      request.method() == http::verb::head };
    finishReply (content.status, form.keepAlive, ReplyBytes (content, form));
}

void Connection::finishReply (int status, bool keepAlive, OutgoingReply unsent)
{
    replyStatus = status;
    replyKeepAlive = keepAlive;
    if (unsent.finished())
        return replyWritten ({});
    pending = std::move (unsent);
    stream.expires_after (context.settings.writeTime);
    net::async_write (stream, pending.rest(),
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
    if (context.requestLog != nullptr)
        context.requestLog->add (LogLine (clientAddress(), std::string (parser->get().method_string()), path,
                                          replyStatus, elapsed.count() * 1000.0));
}

std::string Connection::clientAddress() const
{
    const auto& header = parser->get();
    const auto forwarded = header.find ("X-Real-IP");
    if (forwarded == header.end() || ! context.settings.trustedProxies.contain (peerAddress))
        return peerAddress;
    // A proxy's header that names no address leaves its clients at the proxy's.
    const auto value = forwarded->value();
    return IpAddresses::canonical (std::string_view (value.data(), value.size())).value_or (peerAddress);
}

// A proxy on this machine that is not trusted makes every player share its address, and
// with it the limits of one address: most likely --trust-proxy was forgotten.
void Connection::warnOfUntrustedProxy() const
{
    const auto& header = parser->get();
    const bool forwarded = header.count ("X-Real-IP") != 0 || header.count ("X-Forwarded-For") != 0 ||
                           header.count (http::field::forwarded) != 0;
    if (! forwarded || context.settings.trustedProxies.contain (peerAddress) ||
        ! IpAddresses::isLoopback (peerAddress) || context.untrustedProxyWarned.exchange (true))
        return;
    context.errors.write ("warning: requests from " + peerAddress +
                          " on this machine carry forwarding headers, which are not believed without --trust-proxy:"
                          " every player behind that proxy shares its address and its limits");
}

} // namespace prismara
