#pragma once

#include "Communication/RequestFailure.h"
#include "Communication/TransferQueue.h"

#include <optional>

namespace prismara
{

/** What one request to the game server came to: the reply's status and text, or, when no
    reply arrived whole, the failure. */
struct ServerResponse
{
    int statusCode = 0;
    juce::String text;
    std::optional<RequestFailure> failure;
};

/** Sends HTTP POST requests to the game server one after another on a worker thread
    and hands each response to its callback on the message thread.

    The worker runs only while there is work: the request that finds it idle starts it,
    and it ends as soon as it finds the queue empty. Requests of one queue are performed
    and answered strictly in the order they were made.
*/
class DatabaseCommunication
{
public:
    using ResponseHandler = std::function<void (const ServerResponse&)>;

    /** How the worker turns a request into its response. */
    using Fetch = std::function<ServerResponse (const juce::URL&, HttpTransport&)>;

    /** Limits that keep one misbehaving server from stalling or exhausting the client. */
    static constexpr int requestDeadlineMs = 30000;
    static constexpr int maxReplyBytes = 1 << 20;

    /** What becomes of requests still queued when the queue is destroyed. */
    enum class AtStop
    {
        dropQueued, // only the request under way is finished
        sendQueued  // those queued before are sent too, within the stop time
    };

    /** A queue that POSTs each request with its transport. */
    explicit DatabaseCommunication (AtStop atStop = AtStop::dropQueued);

    /** A queue that answers with fetch instead; tests exercise the queue so without a network. */
    explicit DatabaseCommunication (Fetch fetch, AtStop atStop = AtStop::dropQueued);

    /** Queues a POST of the URL's parameters; the callback receives the reply, or the failure
        when there is none. Returns at once. */
    void request (juce::URL url, ResponseHandler callback);

private:
    struct Request
    {
        juce::URL url;
        ResponseHandler onResponse;
    };

    TransferQueue<Request> queue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DatabaseCommunication)
};

} // namespace prismara
