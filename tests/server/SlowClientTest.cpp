// Slow and greedy clients cost the server memory, not service: a request must arrive whole
// within its deadlines, each address may hold only so many connections, and a route that
// blocks never holds up reading and refusing requests.
#include "PacedClient.h"
#include "RawHttp.h"

#include "http/HttpServer.h"
#include "http/Routes.h"

#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace prismara::test
{
namespace
{

using namespace std::chrono_literals;

// The transport alone, on routes of its own: "echo" answers with the body it got,
// "nothing" with 204 (and a body the status cannot carry), "hold" waits until the test lets
// it go, and "hash" does the same in the lane of password hashes.
class SlowClientTest : public ::testing::Test
{
protected:
    SlowClientTest()
    {
        routes.add ("POST", "echo", [] (const HttpRequest& request) { return answer ("echo:" + request.body); });
        routes.add ("POST", "nothing",
                    [] (const HttpRequest&)
                    {
                        auto response = answer ("not for this status");
                        response.status = 204;
                        return response;
                    });
        routes.add ("POST", "hold",
                    [this] (const HttpRequest&)
                    {
                        entered.set_value();
                        released.wait();
                        return answer ("done");
                    });
        routes.add (
            "POST", "hash",
            [this] (const HttpRequest&)
            {
                released.wait();
                return answer ("hashed");
            },
            Routes::Lane::password);
        // A log-in that answers at once; the game recognises the client that says it returns.
        routes.add (
            "POST", "log-in", [] (const HttpRequest&) { return answer ("logged in"); }, Routes::Lane::password,
            [] (const HttpRequest& request) { return request.body == "returning"; });
        settings.logRequests = false;
    }

    ~SlowClientTest() override { stop(); }

    static HttpResponse answer (const std::string& text)
    {
        HttpResponse response;
        response.body = text;
        return response;
    }

    void start()
    {
        http = std::make_unique<HttpServer> (routes, settings, errors);
        port = http->bind ("127.0.0.1", 0);
        serving = std::thread ([this] { http->run(); });
    }

    void stop()
    {
        if (! http)
            return;
        http->stop();
        serving.join();
        http.reset();
    }

    // The status of an ordinary request from the address, 0 when it got no reply.
    int served (const std::string& sourceAddress) const
    {
        return RawHttp::status (RawHttp::postFrom (port, sourceAddress, "echo", "hello"));
    }

    Routes routes;
    HttpSettings settings;
    ErrorLog errors{ stderr, std::chrono::minutes (1) };
    std::unique_ptr<HttpServer> http;
    int port = 0;
    std::thread serving;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
};

TEST_F (SlowClientTest, RequestsTricklingInPastTheirDeadlineLoseTheConnectionWhileOthersAreServed)
{
    struct Trickle
    {
        const char* what;
        std::string head;
        std::string piece;
    };
    const Trickle cases[] = {
        { "headers", "POST /echo HTTP/1.1\r\nHost: x\r\n", "X-Slow: 1\r\n" },
        { "body", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n", "a" },
    };
    settings.headerTime = settings.bodyTime = 300ms;
    start();
    for (const auto& trickle : cases)
    {
        std::vector<PacedClient> clients;
        for (int i = 0; i < 3; ++i)
        {
            clients.emplace_back (port);
            ASSERT_TRUE (clients.back().send (trickle.head));
        }
        // A piece from each client every 50 ms or so, far more often than a time-out per
        // read would need, for up to 5 s.
        std::vector<PacedClient::Outcome> outcomes (clients.size(), PacedClient::Outcome::open);
        int ended = 0;
        for (int round = 0; round < 100 && ended < static_cast<int> (clients.size()); ++round)
        {
            for (std::size_t i = 0; i < clients.size(); ++i)
            {
                if (outcomes[i] != PacedClient::Outcome::open)
                    continue;
                outcomes[i] = clients[i].await (17ms);
                if (outcomes[i] == PacedClient::Outcome::open)
                    clients[i].send (trickle.piece);
                else
                    ++ended;
            }
            if (round == 2)
                EXPECT_EQ (served ("127.0.0.1"), 200) << trickle.what;
        }
        for (std::size_t i = 0; i < clients.size(); ++i)
        {
            EXPECT_EQ (outcomes[i], PacedClient::Outcome::closed) << trickle.what << " " << i;
            EXPECT_EQ (clients[i].received(), "") << trickle.what;
        }
        EXPECT_EQ (served ("127.0.0.1"), 200) << trickle.what;
    }
}

TEST_F (SlowClientTest, TheDeadlineRunsFromARequestsFirstByteNotFromTheConnectionsStart)
{
    settings.headerTime = 300ms;
    settings.keepAlive = 5s;
    start();
    PacedClient client (port);
    const std::string request = "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi";
    ASSERT_TRUE (client.send (request));
    EXPECT_EQ (RawHttp::body (client.awaitResponse (5s)), "echo:hi");
    // Idle for longer than a request may take to arrive, not longer than keep-alive.
    EXPECT_EQ (client.await (600ms), PacedClient::Outcome::open);
    ASSERT_TRUE (client.send (request));
    const auto second = client.awaitResponse (5s);
    EXPECT_EQ (RawHttp::status (second), 200) << second;
    EXPECT_EQ (RawHttp::body (second), "echo:hi");
}

TEST_F (SlowClientTest, ARouteThatBlocksHoldsUpNoReadingOrRefusing)
{
    settings.workers = 1;
    start();
    std::string held;
    std::thread holding ([&] { held = RawHttp::postFrom (port, "127.0.0.1", "hold", ""); });
    entered.get_future().wait();
    // The only worker is busy; requests that need none are still read and answered.
    EXPECT_EQ (RawHttp::status (RawHttp::postFrom (port, "127.0.0.1", "missing.php", "x=1")), 404);
    EXPECT_EQ (RawHttp::status (RawHttp::exchange (port, "POST /echo HTTP/1.1\r\nHost: x\r\n"
                                                         "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab")),
               400);
    release.set_value();
    holding.join();
    EXPECT_EQ (RawHttp::body (held), "done");
}

TEST_F (SlowClientTest, AStatusWithoutBodyGoesOutWithoutTheRoutesBody)
{
    start();
    const auto response = RawHttp::postFrom (port, "127.0.0.1", "nothing", "");
    EXPECT_EQ (RawHttp::status (response), 204) << response;
    EXPECT_EQ (RawHttp::body (response), "") << response;
    EXPECT_EQ (served ("127.0.0.1"), 200);
}

TEST_F (SlowClientTest, ConnectionsPastACapAreClosedAtOnceWhileOthersAreServed)
{
    struct Cap
    {
        const char* what;
        int perAddress;
        int total;
        bool trustProxy;
        std::vector<std::string> holders;
        std::string newcomer;
        bool refused;
        std::string other; // an address still served beside the refused one
    };
    const Cap cases[] = {
        { "address past its cap", 2, 100, false, { "127.0.0.3", "127.0.0.3" }, "127.0.0.3", true, "127.0.0.4" },
        { "trusted proxy", 2, 100, true, { "127.0.0.1", "127.0.0.1" }, "127.0.0.1", false, "127.0.0.4" },
        { "total past its cap", 100, 2, false, { "127.0.0.3", "127.0.0.4" }, "127.0.0.5", true, "" },
    };
    for (const auto& cap : cases)
    {
        settings.connectionsPerAddress = cap.perAddress;
        settings.maxConnections = cap.total;
        settings.trustedProxies = cap.trustProxy ? TrustedProxies::loopback() : TrustedProxies();
        start();
        std::vector<PacedClient> holders;
        for (const auto& address : cap.holders)
            holders.emplace_back (port, address);

        PacedClient newcomer (port, cap.newcomer);
        newcomer.send ("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
        const auto outcome = newcomer.await (5s);
        if (cap.refused)
        {
            EXPECT_EQ (outcome, PacedClient::Outcome::closed) << cap.what;
            EXPECT_EQ (newcomer.received(), "") << cap.what;
        }
        else
        {
            EXPECT_EQ (RawHttp::status (newcomer.received()), 200) << cap.what;
        }
        if (! cap.other.empty())
            EXPECT_EQ (served (cap.other), 200) << cap.what;

        if (cap.refused)
        {
            // The place comes back once a holder leaves, as soon as the server has seen it go.
            holders.pop_back();
            int status = 0;
            for (const auto until = std::chrono::steady_clock::now() + 5s;
                 status != 200 && std::chrono::steady_clock::now() < until;)
                status = served (cap.newcomer);
            EXPECT_EQ (status, 200) << cap.what;
        }
        stop();
    }
}

// Requests waiting for password hashes run in a lane of their own, so they never hold the
// workers; a network finding its share of the lane, or the lane, full is refused at once.
TEST_F (SlowClientTest, RequestsOfThePasswordLaneHoldNoWorkerAndAreRefusedWhenItIsFull)
{
    settings.workers = 1;
    settings.strangersLane = { 1, 2, 2 };
    start();
    const std::string hash = "POST /hash HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
    struct Arrival
    {
        const char* from;
        bool taken;
    };
    // The first runs, the next two wait, filling the queue; past the network's share or the
    // queue they are refused.
    const Arrival arrivals[] = { { "127.0.1.1", true },
                                 { "127.0.1.2", true },
                                 { "127.0.1.3", false },
                                 { "127.0.2.1", true },
                                 { "127.0.3.1", false } };
    std::vector<PacedClient> waiting;
    for (const auto& arrival : arrivals)
    {
        PacedClient client (port, arrival.from);
        ASSERT_TRUE (client.send (hash));
        if (arrival.taken)
        {
            EXPECT_EQ (client.await (300ms), PacedClient::Outcome::open) << arrival.from;
            waiting.push_back (std::move (client));
            continue;
        }
        const auto refusal = client.awaitResponse (5s);
        EXPECT_EQ (RawHttp::status (refusal), 503) << arrival.from << refusal;
        EXPECT_EQ (RawHttp::body (refusal), "The server is busy checking passwords, please try again in a moment");
        EXPECT_NE (refusal.find ("\r\nRetry-After: 1\r\n"), std::string::npos) << refusal;
    }
    // The only worker is free for everything else.
    for (const char* from : { "127.0.1.1", "127.0.4.1" })
        EXPECT_EQ (served (from), 200) << from;
    // A client the game recognises has threads and a queue that strangers cannot fill, from
    // any network; a stranger's log-in finds the strangers' queue full.
    const auto logIn = [this] (const char* from, const std::string& body)
    {
        return RawHttp::exchange (port,
                                  "POST /log-in HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                                      std::to_string (body.size()) + "\r\n\r\n" + body,
                                  from);
    };
    for (const char* from : { "127.0.1.1", "127.0.5.1" })
    {
        EXPECT_EQ (RawHttp::body (logIn (from, "returning")), "logged in") << from;
        EXPECT_EQ (RawHttp::status (logIn (from, "stranger")), 503) << from;
    }
    release.set_value();
    for (auto& client : waiting)
        EXPECT_EQ (RawHttp::body (client.awaitResponse (5s)), "hashed");
}

} // namespace
} // namespace prismara::test
