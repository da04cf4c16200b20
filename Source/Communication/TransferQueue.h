#pragma once

#include "Communication/HttpTransport.h"
#include "Communication/StopDeadline.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <optional>

/** The worker machinery of the client's background HTTP queues.

    Entries wait in a first-in, first-out queue under one lock that is never held during a
    transfer. The entry that finds the worker idle starts it, and the worker ends as soon as
    it finds the queue empty. Both decisions are taken under the lock, so an entry can never
    be left behind with no worker to take it.

    A subclass performs each entry on the worker with the queue's transport and returns what
    is to be reported; the report runs on the message thread, in the order of the entries.
*/
template <typename Entry> class TransferQueue : public juce::Thread
{
public:
    /** Limits shared by every queue; each subclass sets its own deadline and body cap. */
    static constexpr int connectionTimeoutMs = 10000;
    static constexpr int maxRedirects = 5;
    static constexpr int stopTimeoutMs = 11000;
    static constexpr int cancelAllowanceMs = 1000; // of the stop time, for a cancelled transfer to unwind

protected:
    using Report = std::function<void()>;

    TransferQueue (const juce::String& name, int deadlineMs, juce::int64 maxBodyBytes,
                   juce::StringArray extraHeaders = {})
        : juce::Thread (name),
          transport ({ connectionTimeoutMs, deadlineMs, maxBodyBytes, maxRedirects }, std::move (extraHeaders))
    {
    }

    ~TransferQueue() override { jassert (! isThreadRunning()); }

    /** The text that a failed transfer reports, with its cause where the transport knows it. */
    static juce::String connectionFailure (const HttpTransport::Response& response)
    {
        const auto failure = "Failed to connect, status code = " + juce::String (response.statusCode);
        return response.cause.isEmpty() ? failure : failure + ": " + response.cause;
    }

    /** Appends the entry and starts the worker if it is idle. Returns at once. */
    void enqueue (Entry entry)
    {
        const juce::ScopedLock sl (queueLock);
        pending.push_back (std::move (entry));

        if (workerActive)
            return;

        // The previous worker has already decided, under this lock, to end; its handle may
        // still exist for a moment, and startThread() would silently do nothing until it is
        // gone. Waiting for it here cannot deadlock: a finishing worker takes no more locks.
        workerActive = true;
        waitForThreadToExit (-1);
        startThread();
    }

    /** Ends the worker and drops every queued entry without reporting it. The entry under
        way gets most of the stop time (shared with queues stopped just before, see
        StopDeadline) to finish and still reports; then its transfer is
        cancelled and it reports nothing, so the worker ends by itself. Killing the thread
        instead would abort the whole process. Every subclass calls this first in its
        destructor, while everything that perform() uses still exists. */
    void stopWorker()
    {
        signalThreadShouldExit();

        if (isThreadRunning() && ! waitForThreadToExit (StopDeadline::begin (stopTimeoutMs - cancelAllowanceMs)))
        {
            transport.cancel();
            waitForThreadToExit (-1);
        }

        const juce::ScopedLock sl (queueLock);
        pending.clear();
    }

    /** Drops every queued entry and ends the one under way; none of them reports. A stalled
        transfer so never holds up the entries queued after this. */
    void dropAll()
    {
        const juce::ScopedLock sl (queueLock);
        pending.clear();
        transport.abortTransfer(); // cleared when the worker takes its next entry
    }

    /** Performs one entry on the worker and returns what its owner is to be told. */
    virtual Report perform (Entry entry) = 0;

    HttpTransport transport;

private:
    void run() override
    {
        while (auto entry = takeNext())
        {
            auto report = perform (std::move (*entry));

            // The report owns its callbacks and data: nothing in it refers to the queue,
            // which may be gone by the time it runs.
            if (! transport.wasCancelled() && ! transport.wasAborted())
                juce::MessageManager::callAsync (std::move (report));
        }
    }

    std::optional<Entry> takeNext()
    {
        const juce::ScopedLock sl (queueLock);

        if (pending.empty() || threadShouldExit())
        {
            workerActive = false;
            return std::nullopt;
        }

        auto entry = std::move (pending.front());
        pending.pop_front();
        transport.clearAbort(); // an abort was meant for the entries before this one
        return entry;
    }

    juce::CriticalSection queueLock;
    std::deque<Entry> pending;
    bool workerActive = false; // guarded by queueLock; false once the worker has committed to end

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransferQueue)
};
