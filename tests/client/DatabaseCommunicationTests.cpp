/*
 * Runs the request queue against a scripted HTTP server in the same process, or against addresses
 * that cannot answer. Requests go out from the queue while the test pumps the message loop, on
 * which the replies are delivered, so a test that did not pump would see no reply. Each test
 * queues its requests, pumps until the expected number of replies or server records is there, and
 * then checks texts, order and counts. Tests of destruction put the queue in an inner block and
 * check what was sent, answered or timed once that block has ended.
 */
#include <gtest/gtest.h>

#include "Communication/DatabaseCommunication.h"
#include "MessageLoop.h"
#include "ScriptedServer.h"

#include <optional>

namespace prismara
{

namespace
{
juce::URL Script (const ScriptedServer& server, const juce::String& name)
{
    return server.baseURL().getChildURL (name);
}

/** A port on which nothing listens: bound once by a server that is then stopped. */
juce::URL UnreachableScript()
{
    // Declared outside the block so that the address outlives the server. The inner block ends the
    // server before the address is returned, which is what leaves the port closed.
    juce::URL url;
    {
        ScriptedServer closed;
        url = closed.baseURL().getChildURL ("VersionCheck.php");
    }
    return url;
}

/** A response as the player would read it: the reply's text, or the failure's. */
juce::String Said (const ServerResponse& response)
{
    // Puts successes and failures into one form, so a test can collect both in a single list and
    // compare them by position.
    return response.failure.has_value() ? response.failure->text() : response.text;
}
} // namespace

// The values hold the characters that form encoding has to escape: an ampersand, an equals sign,
// spaces and a two-byte UTF-8 letter. Sent raw, the ampersand in the user name would split it into
// two fields and the comparison with the expected pairs would fail.
TEST (DatabaseCommunication, PostsFormParametersInOrderAndDeliversTheBodyUntouched)
{
    ScriptedServer server;
    server.reply ("LogIn.php", "succes\n");
    DatabaseCommunication queue;
    std::optional<ServerResponse> reply;

    queue.request (Script (server, "LogIn.php")
                       .withParameter ("username", juce::String::fromUTF8 ("Zo\xc3\xab & co"))
                       .withParameter ("password", "a=b c")
                       .withParameter ("deviceid", "42"),
                   [&] (const ServerResponse& response) { reply = response; });

    // An assertion rather than an expectation, because the lines below read through the optional,
    // which must hold a value by then.
    ASSERT_TRUE (PumpUntil ([&] { return reply.has_value(); }));
    EXPECT_FALSE (reply->failure.has_value());
    EXPECT_EQ (reply->statusCode, 200);
    EXPECT_EQ (reply->text, "succes\n");

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].script, "LogIn.php");
    EXPECT_EQ (requests[0].contentType, "application/x-www-form-urlencoded");
    // Compared as an ordered list of pairs, so a changed order fails as surely as a changed value.
    const std::vector<std::pair<std::string, std::string>> expected{ { "username", "Zo\xc3\xab & co" },
                                                                     { "password", "a=b c" },
                                                                     { "deviceid", "42" } };
    EXPECT_EQ (requests[0].form, expected);
}

TEST (DatabaseCommunication, EmptyBodyIsDeliveredAsEmptyText)
{
    ScriptedServer server;
    server.reply ("GetSubject.php", "");
    DatabaseCommunication queue;
    std::optional<ServerResponse> reply;

    queue.request (Script (server, "GetSubject.php"), [&] (const ServerResponse& response) { reply = response; });

    ASSERT_TRUE (PumpUntil ([&] { return reply.has_value(); }));
    // Checked before the text, since an empty text alone would not tell a delivered empty body
    // from a request that failed.
    EXPECT_FALSE (reply->failure.has_value());
    EXPECT_TRUE (reply->text.isEmpty());
}

TEST (DatabaseCommunication, BackToBackRequestsAreAnsweredInOrderOnTheMessageThread)
{
    ScriptedServer server;
    // Echoing the number back makes each reply name the request it belongs to, so the order of the
    // replies can be checked.
    server.replyWith ("Echo.php", [] (const RecordedRequest& r) { return r.field ("n"); });
    DatabaseCommunication queue;
    juce::StringArray replies;
    // Starts true and is only ever combined with "and", so a single callback on another thread
    // leaves it false to the end.
    bool allOnMessageThread = true;

    // All three are queued before the loop is pumped, so the later ones are made without waiting
    // for the first one's reply.
    for (int i = 0; i < 3; ++i)
        queue.request (Script (server, "Echo.php").withParameter ("n", juce::String (i)),
                       [&] (const ServerResponse& response)
                       {
                           allOnMessageThread =
                               allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
                           replies.add (response.text);
                       });

    ASSERT_TRUE (PumpUntil ([&] { return replies.size() == 3; }));
    EXPECT_EQ (replies, juce::StringArray ({ "0", "1", "2" }));
    EXPECT_TRUE (allOnMessageThread);
}

TEST (DatabaseCommunication, UnreachableServerGivesExactlyOneFailureReply)
{
    DatabaseCommunication queue;
    std::vector<ServerResponse> replies;

    queue.request (UnreachableScript(), [&] (const ServerResponse& response) { replies.push_back (response); });

    ASSERT_TRUE (PumpUntil ([&] { return replies.size() == 1; }, 15000));
    // The wait above ends at the first reply. Pumping on gives a second, unwanted one time to
    // arrive before the count is checked again.
    PumpFor (200);
    ASSERT_EQ (replies.size(), 1u);
    ASSERT_TRUE (replies[0].failure.has_value());
    EXPECT_EQ (replies[0].failure->cause, RequestFailure::Cause::connectionRefused);
    // The status is 0 because no HTTP response came from which a status could be taken.
    EXPECT_TRUE (Said (replies[0]).startsWith ("Failed to connect, status code = 0: ")) << Said (replies[0]);
}

TEST (DatabaseCommunication, AFailureSaysInPlainWordsWhatHappenedAndWhatToDo)
{
    const auto closed = UnreachableScript();
    // The first text is built with the port that was just closed, as it differs from run to run.
    // The second uses the reserved top-level domain .invalid, which is not meant to resolve, so
    // the lookup fails without depending on a real host.
    const std::pair<juce::URL, juce::String> cases[] = {
        { closed, "Failed to connect, status code = 0: 127.0.0.1:" + juce::String (closed.getPort()) +
                      " refused the connection: no server is running there. Try again later." },
        { juce::URL ("http://prismara-no-such-host.invalid/VersionCheck.php"),
          "Failed to connect, status code = 0: the name prismara-no-such-host.invalid was not found. Check the "
          "connection and try again." },
    };
    DatabaseCommunication queue;
    juce::StringArray replies;

    for (const auto& [url, expected] : cases)
        queue.request (url, [&] (const ServerResponse& response) { replies.add (Said (response)); });

    ASSERT_TRUE (PumpUntil ([&] { return replies.size() == 2; }, 15000));
    EXPECT_EQ (replies[0], cases[0].second);
    EXPECT_EQ (replies[1], cases[1].second);
}

TEST (DatabaseCommunication, ReplyLargerThanTheCapIsAFailure)
{
    ScriptedServer server;
    // The two sizes sit on either side of the limit: one byte over it must fail, and exactly the
    // limit must still be delivered.
    server.reply ("Huge.php", std::string ((size_t)DatabaseCommunication::maxReplyBytes + 1, 'x'));
    server.reply ("Fits.php", std::string ((size_t)DatabaseCommunication::maxReplyBytes, 'x'));
    DatabaseCommunication queue;
    juce::StringArray replies;

    for (auto* script : { "Huge.php", "Fits.php" })
        queue.request (Script (server, script),
                       [&] (const ServerResponse& response) { replies.add (Said (response)); });

    ASSERT_TRUE (PumpUntil ([&] { return replies.size() == 2; }));
    // The 200 came with a reply that was never read, so it is not given as the reply's status.
    EXPECT_EQ (replies[0], "Failed to connect, status code = 0: the answer was too large to be read. Try again later.");
    // Each x is one byte and one character, so the length in characters equals the cap in bytes. A
    // failure text would not have this length.
    EXPECT_EQ (replies[1].length(), DatabaseCommunication::maxReplyBytes);
}

// The slow answer keeps one request under way while five more wait behind it, and the queue is
// then destroyed in that state.
TEST (DatabaseCommunication, DestructionDropsQueuedRequestsWithoutCallingThem)
{
    ScriptedServer server;
    server.replyWith ("Slow.php",
                      [] (const RecordedRequest&)
                      {
                          juce::Thread::sleep (300);
                          return std::string ("succes");
                      });
    // Lives outside the block because the callback of the request under way still writes to it
    // when the queue is stopped.
    juce::StringArray replies;

    {
        DatabaseCommunication queue;
        queue.request (Script (server, "Slow.php"),
                       [&] (const ServerResponse& response) { replies.add (response.text); });

        for (int i = 0; i < 5; ++i)
            queue.request (Script (server, "Queued.php"),
                           [&] (const ServerResponse& response) { replies.add (response.text); });

        // The block may end only once the server has the slow request. Before that it could still
        // be waiting in the queue and be dropped with the others.
        ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("Slow.php").size() == 1; }));
    }

    // Time for late deliveries and for any queued request that was wrongly sent to show up at the
    // server.
    PumpFor (300);
    EXPECT_TRUE (server.requestsFor ("Queued.php").empty());
    EXPECT_EQ (replies, juce::StringArray ({ "succes" })); // the request under way completes
}

TEST (DatabaseCommunication, DestructionDuringANeverEndingReplyReturnsWithinTheStopTime)
{
    ScriptedServer server;
    server.trickle ("Slow.php");
    // Taken before the request is made, so the 250 ms of slack below also has to cover connecting
    // and reaching the server.
    const auto start = juce::Time::getMillisecondCounter();

    {
        DatabaseCommunication queue;
        queue.request (Script (server, "Slow.php"), [] (const ServerResponse&) {});
        // Makes sure the destructor meets a transfer that is receiving, not one that has yet to
        // start.
        ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("Slow.php").size() == 1; }));
    }

    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    EXPECT_LT (elapsed, (juce::uint32)TransferQueueLimits::stopTimeoutMs + 250);
}

TEST (DatabaseCommunication, QueuesStoppedTogetherShareOneStopTime)
{
    // As when the game quits with requests of several screens stalled: the queues are
    // destroyed one after another, but together they take the stop time once.
    ScriptedServer server;
    server.trickle ("Slow.php");
    auto first = std::make_unique<DatabaseCommunication>();
    auto second = std::make_unique<DatabaseCommunication>();
    first->request (Script (server, "Slow.php"), [] (const ServerResponse&) {});
    second->request (Script (server, "Slow.php"), [] (const ServerResponse&) {});
    ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("Slow.php").size() == 2; }));

    // Started only when both transfers are under way, so the time measured is that of the two
    // destructions alone.
    const auto start = juce::Time::getMillisecondCounter();
    // Destroys the first queue here and waits for it to stop before the second one is touched.
    first = nullptr;
    second = nullptr;

    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    // If each queue waited for its own stop time, the sum would be twice that time, which is over
    // this limit whenever the stop time exceeds 250 ms.
    EXPECT_LT (elapsed, (juce::uint32)TransferQueueLimits::stopTimeoutMs + 250);
}

TEST (DatabaseCommunication, AQueueThatSendsQueuedRequestsAtItsStopSendsThoseQueuedBehindOneUnderWay)
{
    using AtStop = DatabaseCommunication::AtStop;
    ScriptedServer server;
    server.replyWith ("Slow.php",
                      [] (const RecordedRequest&)
                      {
                          juce::Thread::sleep (300);
                          return std::string ("succes");
                      });
    server.reply ("LogOut.php", "succes");

    // Runs the same steps in both modes: the log-out queued behind the slow request must reach the
    // server 0 times when dropped and once when sent.
    for (const auto& [atStop, sent] : { std::pair{ AtStop::dropQueued, 0u }, std::pair{ AtStop::sendQueued, 1u } })
    {
        SCOPED_TRACE (sent);
        {
            DatabaseCommunication queue (atStop);
            queue.request (Script (server, "Slow.php"), [] (const ServerResponse&) {});
            ASSERT_TRUE (PumpUntil ([&] { return server.requestsFor ("Slow.php").size() == 1; }));
            // Queued while the server is still sleeping over the slow request, so it is waiting
            // when the queue is destroyed.
            queue.request (Script (server, "LogOut.php"), [] (const ServerResponse&) {});
        }

        // Read straight after the block with no pumping, so the destructor itself must have seen
        // the queued request through.
        EXPECT_EQ (server.requestsFor ("LogOut.php").size(), sent);
        // Without this the second round would find the first round's slow request on record, and
        // its wait would end before its own request was under way.
        server.clearRequests();
    }
}

TEST (DatabaseCommunication, TricklingReplyFailsAtTheDeadlineAndTheQueueMovesOn)
{
    ScriptedServer server;
    server.trickle ("Slow.php");
    server.reply ("Next.php", "succes");
    DatabaseCommunication queue;
    juce::StringArray replies;

    queue.request (Script (server, "Slow.php"),
                   [&] (const ServerResponse& response) { replies.add (Said (response)); });
    queue.request (Script (server, "Next.php"),
                   [&] (const ServerResponse& response) { replies.add (Said (response)); });

    // The first reply comes only when its deadline has passed, so this test takes about that long.
    // The 10 s on top leave room for the second request.
    ASSERT_TRUE (PumpUntil ([&] { return replies.size() == 2; }, DatabaseCommunication::requestDeadlineMs + 10000));
    EXPECT_EQ (replies[0], "Failed to connect, status code = 0: no answer came in 30 s. Check the connection and "
                           "try again.");
    EXPECT_EQ (replies[1], "succes");
}

// Requests made at random moments, many of them just as the worker finds its queue empty
// and ends, must each be answered exactly once and in order.
TEST (DatabaseCommunication, RequestsRacingTheWorkersEndAreNeverStranded)
{
    // Answered at once without a network, so the worker empties its queue and ends thousands
    // of times within the test.
    DatabaseCommunication queue (
        [] (const juce::URL& url, HttpTransport&) {
            // Hands back the value of n as the text of a successful reply, so every answer carries
            // the number of its request.
            return ServerResponse{ 200, url.getParameterValues()[0], std::nullopt };
        });
    // A fixed seed repeats the same pauses in each run, though the timing of the threads still
    // varies.
    juce::Random random (1234);
    std::vector<int> answered;
    constexpr int count = 5000;

    for (int i = 0; i < count; ++i)
    {
        queue.request (juce::URL ("http://127.0.0.1/Echo.php").withParameter ("n", juce::String (i)),
                       [&answered] (const ServerResponse& response)
                       { answered.push_back (response.text.getIntValue()); });

        // Spin for a random few microseconds: about as long as the worker takes to answer
        // and find its queue empty, so many requests land in that window.
        const auto spinUntil = juce::Time::getHighResolutionTicks() +
                               random.nextInt ((int)juce::Time::secondsToHighResolutionTicks (0.0002));
        // Waits busily for less than 200 microseconds, because a sleep could last far longer and
        // miss the moment at which the worker ends.
        while (juce::Time::getHighResolutionTicks() < spinUntil)
        {
        }

        // About one pass in 50 pumps, some 100 times in 5000, so that replies are also delivered
        // between requests and not just after the last one.
        if (random.nextInt (50) == 0)
            PumpFor (1);
    }

    // A stranded request shows up here as a timeout, and the printed count tells how many were
    // answered.
    ASSERT_TRUE (PumpUntil ([&] { return answered.size() == (size_t)count; }, 30000)) << answered.size();
    PumpFor (100);
    ASSERT_EQ (answered.size(), (size_t)count);

    // With the count already exact, finding i at each position i rules out lost, repeated and
    // reordered replies.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ (answered[(size_t)i], i);
}

} // namespace prismara
