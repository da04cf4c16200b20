#pragma once

#include "Communication/TransferQueue.h"

namespace prismara
{

/** Sends HTTP POST requests to the game server one after another on a worker thread
    and hands each reply text to its callback on the message thread.

    The worker runs only while there is work: the request that finds it idle starts it,
    and it ends as soon as it finds the queue empty. Requests of one queue are performed
    and answered strictly in the order they were made.
*/
class DatabaseCommunication
{
public:
    using ReplyHandler = std::function<void (const juce::String&)>;

    /** How the worker turns a request into its reply text. */
    using Fetch = std::function<juce::String (const juce::URL&, HttpTransport&)>;

    /** Limits that keep one misbehaving server from stalling or exhausting the client. */
    static constexpr int requestDeadlineMs = 30000;
    static constexpr int maxReplyBytes = 1 << 20;

    /** A queue that POSTs each request with its transport. */
    DatabaseCommunication();

    /** A queue that answers with fetch instead; tests exercise the queue so without a network. */
    explicit DatabaseCommunication (Fetch fetch);

    /** Queues a POST of the URL's parameters; the callback receives the reply body, or
        "Failed to connect, status code = N" when there is none. Returns at once. */
    void request (juce::URL url, ReplyHandler callback);

private:
    struct Request
    {
        juce::URL url;
        ReplyHandler onReply;
    };

    TransferQueue<Request> queue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DatabaseCommunication)
};

} // namespace prismara
