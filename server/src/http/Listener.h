#pragma once

#include "http/ConnectionContext.h"
#include "http/ConnectionLimits.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <functional>
#include <string>

namespace prismara
{

// Accepts connections and starts each one that fits in the connection caps; one past a
// cap is closed at once, before it costs a read or a worker.
class Listener
{
public:
    Listener (boost::asio::io_context& io, ConnectionLimits& limits, const ConnectionContext& context);
    Listener (const Listener&) = delete;
    Listener& operator= (const Listener&) = delete;

    // Listens on the address (port 0 picks a free port) and starts accepting once the
    // I/O threads run. Returns the port, or throws std::runtime_error.
    int bind (const std::string& host, int port);
    // Stops accepting, then calls then() on the listener's strand.
    void stop (std::function<void()> then);

private:
    void accept();
    void accepted (const boost::system::error_code& error, boost::asio::ip::tcp::socket socket);

    boost::asio::io_context& io;
    boost::asio::strand<boost::asio::io_context::executor_type> strand;
    boost::asio::ip::tcp::acceptor acceptor;
    // Waits a moment after the process ran out of descriptors, rather than spinning.
    boost::asio::steady_timer pause;
    ConnectionLimits& limits;
    const ConnectionContext& context;
};

} // namespace prismara
