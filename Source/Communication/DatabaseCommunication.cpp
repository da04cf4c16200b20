#include "Communication/DatabaseCommunication.h"

#include <juce_events/juce_events.h>

namespace
{
juce::String connectionFailure (int statusCode)
{
    return "Failed to connect, status code = " + juce::String (statusCode);
}

} // namespace

DatabaseCommunication::DatabaseCommunication() : juce::Thread ("DatabaseCommunication") {}

DatabaseCommunication::~DatabaseCommunication()
{
    // A request under way gets most of the stop time to finish; then its stream is
    // cancelled so the worker ends by itself within the rest. Killing the thread instead
    // would abort the whole process.
    signalThreadShouldExit();

    if (! waitForThreadToExit (stopTimeoutMs - cancelAllowanceMs))
    {
        cancelRequestUnderWay();
        waitForThreadToExit (-1);
    }

    const juce::ScopedLock sl (queueLock);
    pendingRequests.clear();
}

void DatabaseCommunication::request (juce::URL url, ReplyHandler callback)
{
    const juce::ScopedLock sl (queueLock);
    pendingRequests.emplace_back (std::move (url), std::move (callback));

    if (workerActive)
        return;

    // The previous worker has already decided, under this lock, to end; its handle may
    // still exist for a moment, and startThread() would silently do nothing until it is
    // gone. Waiting for it here cannot deadlock: a finishing worker takes no more locks.
    workerActive = true;
    waitForThreadToExit (-1);
    startThread();
}

void DatabaseCommunication::run()
{
    for (;;)
    {
        std::pair<juce::URL, ReplyHandler> entry;

        {
            const juce::ScopedLock sl (queueLock);

            if (pendingRequests.empty() || threadShouldExit())
            {
                workerActive = false;
                return;
            }

            entry = std::move (pendingRequests.front());
            pendingRequests.pop_front();
        }

        // The posted function owns copies of the callback and the text: nothing in it
        // refers to the queue, which may be gone by the time it runs.
        juce::MessageManager::callAsync ([callback = std::move (entry.second), reply = fetch (entry.first)]
                                         { callback (reply); });
    }
}

juce::String DatabaseCommunication::fetch (const juce::URL& url)
{
    juce::WebInputStream stream (url, true);
    stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (maxRedirects);

    {
        const juce::ScopedLock sl (streamLock);
        streamUnderWay = &stream;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)requestDeadlineMs;
    const bool connected = stream.connect (nullptr);
    bool complete = connected;
    juce::MemoryOutputStream body;

    // WebInputStream::read blocks until it has filled the whole buffer, so small chunks keep
    // the deadline and the size cap checked often even while a server trickles its reply.
    while (complete && ! stream.isExhausted())
    {
        char buffer[512];
        const auto bytesRead = stream.read (buffer, sizeof (buffer));

        if (bytesRead <= 0)
            break;

        body.write (buffer, (size_t)bytesRead);
        complete = body.getDataSize() <= (size_t)maxReplyBytes && juce::Time::getMillisecondCounter() < deadline;
    }

    complete = complete && ! stream.isError();

    {
        const juce::ScopedLock sl (streamLock);
        streamUnderWay = nullptr;
    }

    return complete ? body.toString() : connectionFailure (stream.getStatusCode());
}

void DatabaseCommunication::cancelRequestUnderWay()
{
    const juce::ScopedLock sl (streamLock);

    if (streamUnderWay != nullptr)
        streamUnderWay->cancel();
}
