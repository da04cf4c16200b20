/*
 * Runs HttpTransport against a ScriptedServer that plays prepared replies and records the requests
 * it gets. A test scripts the replies, sends requests, then checks the outcome, status and body on
 * the client's side and, where it matters, what reached the server. The cases cover reuse of the
 * connection, headers, limits on size, redirects and schemes, and cancelling from another thread.
 */
#include <gtest/gtest.h>

#include "Communication/HttpTransport.h"
#include "ScriptedServer.h"

#include <functional>
#include <thread>

namespace prismara
{

namespace
{
using Outcome = HttpTransport::Response::Outcome;

// The third number is the cap on the body in bytes and the fourth the number of redirects
// followed. Both are small, so that the tests can reach them exactly.
constexpr HttpTransport::Limits testLimits{ 10000, 1000, 1000, 5 };

juce::URL Script (const ScriptedServer& server, const juce::String& name)
{
    return server.baseURL().getChildURL (name);
}

std::string Text (const juce::MemoryBlock& body)
{
    return body.toString().toStdString();
}
} // namespace

// One transport serves the whole loop. The client's port tells connections apart: the same port in
// all three requests means that the first connection was kept.
TEST (HttpTransport, ARunOfRequestsKeepsOneConnection)
{
    ScriptedServer server;
    HttpTransport transport (testLimits);

    for (int i = 0; i < 3; ++i)
    {
        // The counter goes along as a field, so the last request can be recognised by its "2".
        const auto response = transport.post (Script (server, "GetTriStats.php").withParameter ("n", juce::String (i)));
        ASSERT_EQ (response.outcome, Outcome::complete);
        EXPECT_EQ (Text (response.body), "succes");
    }

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requests[1].clientPort, requests[0].clientPort);
    EXPECT_EQ (requests[2].clientPort, requests[0].clientPort);
    EXPECT_EQ (requests[2].field ("n"), "2");
}

TEST (HttpTransport, NamesTheGameAndSendsTheOwnersHeaders)
{
    ScriptedServer server;
    // The header is given once, to the constructor, and must then go out with the POST as well as
    // the GET.
    HttpTransport transport (testLimits, { "Accept: image/png" });
    // Long enough to show that a large form field arrives whole.
    const std::string longField (4000, 'x');

    EXPECT_EQ (transport.post (Script (server, "UploadTri.php").withParameter ("data", longField)).outcome,
               Outcome::complete);
    EXPECT_EQ (transport.get (Script (server, "picture.png")).outcome, Outcome::complete);

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].field ("data"), longField);
    EXPECT_EQ (requests[1].method, "GET");

    for (const auto& request : requests)
    {
        EXPECT_EQ (request.header ("User-Agent"), "Prismara/1.0.0");
        EXPECT_EQ (request.header ("Accept"), "image/png");
    }
}

TEST (HttpTransport, EachLimitEndsTheTransferWithItsOwnOutcome)
{
    ScriptedServer server;
    // Makes the full address of a script as a std::string, which is what a redirect needs as its
    // target.
    const auto at = [&] (const juce::String& name) { return Script (server, name).toString (false).toStdString(); };

    server.reply ("Fits.php", std::string ((size_t)testLimits.maxBodyBytes, 'x'));
    // One byte past the cap, the smallest body that must be refused.
    server.reply ("Declared.php", std::string ((size_t)testLimits.maxBodyBytes + 1, 'x'));
    server.trickle ("Endless.php");
    server.answer ("Missing.php", { 404, "text/html", "<h1>Not here</h1>", "" });
    server.redirect ("ToFile.php", "file:///etc/passwd");
    server.redirect ("Hop0.php", at ("Hop1.php"));
    // Builds the chain Hop0, Hop1 and so on to Hop5, which leads to Fits.php. Starting at Hop1
    // takes five redirects, exactly the limit, and starting at Hop0 takes six.
    for (int hop = 1; hop < 5; ++hop)
        server.redirect ("Hop" + std::to_string (hop) + ".php", at ("Hop" + juce::String (hop + 1) + ".php"));
    server.redirect ("Hop5.php", at ("Fits.php"));

    struct Case
    {
        const char* what;
        juce::URL url;
        Outcome outcome;
        int statusCode;
        size_t bodySize;
    };

    // An outcome speaks of the transfer and not of the status, so a 404 page counts as complete
    // and keeps its 17 bytes. Each other outcome comes with an empty body, even if bytes had
    // arrived. The status is the last one received: 302 when a redirect is not followed, 0 when a
    // scheme is refused before any request.
    const Case cases[] = {
        { "a body of exactly the cap", Script (server, "Fits.php"), Outcome::complete, 200, 1000 },
        { "a declared length past the cap", Script (server, "Declared.php"), Outcome::tooLarge, 200, 0 },
        { "an error page", Script (server, "Missing.php"), Outcome::complete, 404, 17 },
        { "five redirects", Script (server, "Hop1.php"), Outcome::complete, 200, 1000 },
        { "six redirects", Script (server, "Hop0.php"), Outcome::failed, 302, 0 },
        { "a redirect to a file", Script (server, "ToFile.php"), Outcome::refusedScheme, 302, 0 },
        { "a file", juce::URL ("file:///etc/passwd"), Outcome::refusedScheme, 0, 0 },
        { "another scheme", juce::URL ("gopher://127.0.0.1/"), Outcome::refusedScheme, 0, 0 },
        { "a reply that never ends", Script (server, "Endless.php"), Outcome::failed, 200, 0 },
    };

    for (const auto& c : cases)
    {
        // A new transport for each case, so that none inherits a connection or state from the one
        // before.
        HttpTransport transport (testLimits);
        const auto response = transport.get (c.url);
        EXPECT_EQ (response.outcome, c.outcome) << c.what;
        EXPECT_EQ (response.statusCode, c.statusCode) << c.what;
        EXPECT_EQ (response.body.getSize(), c.bodySize) << c.what;
    }

    HttpTransport transport (testLimits);
    EXPECT_EQ (Text (transport.get (Script (server, "Missing.php")).body), "<h1>Not here</h1>");
}

TEST (HttpTransport, BodyWithoutADeclaredLengthIsCutAtTheCap)
{
    ScriptedServer server;
    server.trickle ("Endless.php");
    // The second limit is raised to 30000 and the cap lowered to 25 bytes, so the cap is what ends
    // this transfer.
    HttpTransport transport ({ 10000, 30000, 25, 5 });

    const auto response = transport.get (Script (server, "Endless.php"));

    EXPECT_EQ (response.outcome, Outcome::tooLarge);
    EXPECT_EQ (response.body.getSize(), 0u);
    // Reaching the cap must not lead to a second attempt.
    EXPECT_EQ (server.requestsFor ("Endless.php").size(), 1u);
}

TEST (HttpTransport, CancelEndsTheTransferUnderWayAndRefusesLaterOnes)
{
    ScriptedServer server;
    server.trickle ("Endless.php");
    // Limits wide enough that cancel, and not one of them, ends the endless reply.
    HttpTransport transport ({ 10000, 30000, 1 << 20, 5 });
    HttpTransport::Response response;

    // The worker writes response, and this thread reads it only after join, so the two never touch
    // it at once.
    std::thread worker ([&] { response = transport.get (Script (server, "Endless.php")); });

    // Waits until the request has reached the server. A cancel before that could refuse the
    // request from the start, and the test would not show that a running transfer is interrupted.
    while (server.requestsFor ("Endless.php").empty())
        std::this_thread::yield();

    transport.cancel();
    worker.join();

    EXPECT_EQ (response.outcome, Outcome::cancelled);
    // Cancelling is final for this transport: a later request is refused without reaching the
    // server.
    EXPECT_EQ (transport.post (Script (server, "LogIn.php")).outcome, Outcome::cancelled);
    EXPECT_TRUE (server.requestsFor ("LogIn.php").empty());
}

} // namespace prismara
