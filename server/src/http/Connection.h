#pragma once

#include "http/ConnectionContext.h"
#include "http/ConnectionLimits.h"
#include "http/HttpExchange.h"
#include "http/OutgoingReply.h"
#include "http/RequestsUnderWay.h"
#include "http/Routes.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace prismara
{

// One client's connection. Reads each request within its deadlines, refuses it for its
// form or hands it whole to a worker, sees the reply written and waits for the next
// request. Runs on its own strand, but for the worker that sends the reply it made; it
// lives while one of its operations (or its request at a worker) is pending.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    Connection (boost::asio::ip::tcp::socket socket, std::string peerAddress, ConnectionLimits::Slot slot,
                const ConnectionContext& context);
    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    void start();

private:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    void waitForRequest();
    void readHeader();
    void headerRead (boost::beast::error_code error);
    void readBody();
    void bodyRead (boost::beast::error_code error);
    void handOver();
    // Whether the request's end is known, so that another request may follow it.
    enum class Framing
    {
        sound,
        inDoubt
    };

    void refuseMethodOrPath();
    void refuse (int status, Framing framing = Framing::sound);
    void refuse (const HttpResponse& content, Framing framing);
    void finishReply (int status, bool keepAlive, OutgoingReply unsent);
    void replyWritten (boost::beast::error_code error);
    void closeGently();
    void drain();
    void record() const;
    std::string clientAddress() const;
    void warnOfUntrustedProxy() const;

    boost::beast::tcp_stream stream;
    const std::string peerAddress;
    const ConnectionLimits::Slot slot;
    const ConnectionContext& context;
    boost::beast::flat_buffer buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    // The request now being served: its place in the count, route, decoded path and arrival.
    std::optional<RequestsUnderWay::Ticket> underWay;
    const Routes::Route* route = nullptr;
    std::string path;
    std::chrono::steady_clock::time_point arrival;
    // Its reply: status, whether the connection stays, and what is still to be written.
    int replyStatus = 0;
    bool replyKeepAlive = false;
    OutgoingReply pending;
};

} // namespace prismara
