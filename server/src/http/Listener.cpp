#include "http/Listener.h"

#include "http/Connection.h"
#include "http/IpAddresses.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace prismara
{

namespace net = boost::asio;
using net::ip::tcp;

namespace
{

// Many players connecting at once must not find the queue of new connections full.
constexpr int listenBacklog = 1024;

// What the operator should know of a failure to listen on an address that was looked up.
std::string WhyNotListening (const boost::system::error_code& error, const std::string& host)
{
    namespace errc = boost::system::errc;
    if (error == errc::address_in_use)
        return "the port is in use by another program";
    if (error == errc::address_not_available)
        return host + " is not an address of this machine";
    if (error == errc::permission_denied)
        return "this user may not listen on that port (ports below 1024 need privileges)";
    if (error == errc::address_family_not_supported)
        return "this machine does not support that address family";
    return error.message();
}

} // namespace

Listener::Listener (net::io_context& io, ConnectionLimits& limits, const ConnectionContext& context)
    : io (io), strand (net::make_strand (io)), acceptor (strand), pause (strand), limits (limits), context (context)
{
}

int Listener::bind (const std::string& host, int port)
{
    const auto place = host + ":" + std::to_string (port);
    tcp::endpoint endpoint;
    try
    {
        tcp::resolver resolver (io);
        endpoint =
            resolver.resolve (host, std::to_string (port), tcp::resolver::passive | tcp::resolver::numeric_service)
                ->endpoint();
    }
    catch (const boost::system::system_error& error)
    {
        throw std::runtime_error ("cannot listen on " + place + ": " + host +
                                  " is neither an IP address nor a name this machine can look up (" +
                                  error.code().message() + ")");
    }
    try
    {
        acceptor.open (endpoint.protocol());
        // Only SO_REUSEADDR: with SO_REUSEPORT a second server started on the same port
        // would silently share it instead of failing.
        acceptor.set_option (tcp::acceptor::reuse_address (true));
        acceptor.bind (endpoint);
        acceptor.listen (listenBacklog);
    }
    catch (const boost::system::system_error& error)
    {
        throw std::runtime_error ("cannot listen on " + place + ": " + WhyNotListening (error.code(), host));
    }
    net::post (strand, [this] { accept(); });
    return acceptor.local_endpoint().port();
}

void Listener::stop (std::function<void()> then)
{
    net::post (strand,
               [this, then = std::move (then)]
               {
                   boost::system::error_code ignored;
                   acceptor.close (ignored);
                   pause.cancel();
                   then();
               });
}

void Listener::accept()
{
    // Each connection gets a strand of its own, so the I/O threads serve many at once.
    acceptor.async_accept (net::make_strand (io),
                           net::bind_executor (strand,
                                               [this] (const boost::system::error_code& error, tcp::socket socket)
                                               { accepted (error, std::move (socket)); }));
}

void Listener::accepted (const boost::system::error_code& error, tcp::socket socket)
{
    if (! acceptor.is_open())
        return;
    if (error == net::error::no_descriptors || error == net::error::no_buffer_space || error == net::error::no_memory)
    {
        pause.expires_after (std::chrono::milliseconds (100));
        pause.async_wait (
            [this] (const boost::system::error_code& cancelled)
            {
                if (! cancelled && acceptor.is_open())
                    accept();
            });
        return;
    }
    boost::system::error_code ignored;
    const auto peer = error ? tcp::endpoint() : socket.remote_endpoint (ignored);
    if (! error && ! ignored)
    {
        const auto address = IpAddresses::canonical (peer.address().to_string()).value_or (std::string());
        if (auto slot = limits.admit (address, ! context.settings.trustedProxies.contain (address)))
        {
            // Without it a keep-alive client waits on Nagle's algorithm for every reply.
            socket.set_option (tcp::no_delay (true), ignored);
            std::make_shared<Connection> (std::move (socket), address, std::move (*slot), context)->start();
        }
    }
    // A socket not handed to a connection (one past a cap) is closed as it goes out of scope.
    accept();
}

} // namespace prismara
