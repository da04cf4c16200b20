#pragma once

#include "Communication/TransferQueue.h"

#include <utility>

/** Sends HTTP POST requests to the game server one after another on a worker thread
    and hands each reply text to its callback on the message thread.

    The worker runs only while there is work: the request that finds it idle starts it,
    and it ends as soon as it finds the queue empty. Requests of one queue are performed
    and answered strictly in the order they were made.
*/
class DatabaseCommunication : public TransferQueue<std::pair<juce::URL, std::function<void (const juce::String&)>>>
{
public:
    using ReplyHandler = std::function<void (const juce::String&)>;

    /** Limits that keep one misbehaving server from stalling or exhausting the client. */
    static constexpr int requestDeadlineMs = 30000;
    static constexpr int maxReplyBytes = 1 << 20;

    DatabaseCommunication();
    ~DatabaseCommunication() override;

    /** Queues a POST of the URL's parameters; the callback receives the reply body, or
        "Failed to connect, status code = N" when there is none. Returns at once. */
    void request (juce::URL url, ReplyHandler callback);

protected:
    /** Performs one request on the worker and returns the reply body, or the connection
        failure text. Overridden only by tests that exercise the queue without a network;
        such a subclass must end the worker in its own destructor. */
    virtual juce::String fetch (const juce::URL& url);

private:
    Report perform (std::pair<juce::URL, ReplyHandler> entry) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DatabaseCommunication)
};
