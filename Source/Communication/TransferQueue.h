#pragma once

#include "Communication/HttpTransport.h"
#include "Communication/StopDeadline.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <optional>

namespace prismara
{

/** Limits shared by every queue; each owner sets its own deadline and body cap. */
struct TransferQueueLimits
{
    static constexpr int connectionTimeoutMs = 10000;
    static constexpr int maxRedirects = 5;
    static constexpr int stopTimeoutMs = 11000;
    static constexpr int cancelAllowanceMs = 1000; // of the stop time, for a cancelled transfer to unwind
};

/** The worker machinery of the client's background HTTP queues: the queue of its owner's
    entries, the worker thread that performs them with the queue's own transport, and the stop.

    Entries wait in a first-in, first-out queue under one lock that is never held during a
    transfer. The entry that finds the worker idle starts it, and the worker ends as soon as
    it finds the queue empty. Both decisions are taken under the lock, so an entry can never
    be left behind with no worker to take it.

    The owner's performer handles each entry on the worker and returns what is to be reported;
    the report runs on the message thread, in the order of the entries. The performer must use
    only the entry and the transport, as the queue can outlive the rest of its owner while it
    stops. Destroying the queue stops the worker (see ~TransferQueue).
*/
template <typename Entry> class TransferQueue
{
public:
    /** What an entry's owner is to be told; it runs on the message thread. */
    using Report = std::function<void()>;

    /** Performs one entry on the worker and returns its report. */
    using Performer = std::function<Report (Entry, HttpTransport&)>;

    /** The worker thread is named threadName; extraHeaders go with every transfer. With
        finishQueuedAtStop, entries queued before the stop are still performed in its time. */
    TransferQueue (const juce::String& threadName, int deadlineMs, juce::int64 maxBodyBytes, Performer performerToUse,
                   juce::StringArray extraHeaders = {}, bool finishQueuedAtStop = false)
        : performer (std::move (performerToUse)), finishQueued (finishQueuedAtStop),
          transport (
              { TransferQueueLimits::connectionTimeoutMs, deadlineMs, maxBodyBytes, TransferQueueLimits::maxRedirects },
              std::move (extraHeaders)),
          worker (threadName, *this)
    {
    }

    /** Ends the worker and drops every queued entry without reporting it, unless the queue
        finishes them (finishQueuedAtStop). The entry under way
        gets most of the stop time (shared with queues stopped just before, see StopDeadline)
        to finish and still reports; then its transfer is cancelled and it reports nothing, so
        the worker ends by itself. Killing the thread instead would abort the whole process. */
    ~TransferQueue()
    {
        worker.signalThreadShouldExit();

        if (worker.isThreadRunning() &&
            ! worker.waitForThreadToExit (
                StopDeadline::begin (TransferQueueLimits::stopTimeoutMs - TransferQueueLimits::cancelAllowanceMs)))
        {
            transport.cancel();
            worker.waitForThreadToExit (-1);
        }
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
        worker.waitForThreadToExit (-1);
        worker.startThread();
    }

    /** Drops every queued entry and ends the one under way; none of them reports. A stalled
        transfer so never holds up the entries queued after this. Returns at once. */
    void dropAll()
    {
        const juce::ScopedLock sl (queueLock);
        pending.clear();
        transport.abortTransfer(); // cleared when the worker takes its next entry
    }

private:
    class Worker final : public juce::Thread
    {
    public:
        Worker (const juce::String& name, TransferQueue& queueToServe) : juce::Thread (name), queue (queueToServe) {}

    private:
        void run() override { queue.performEntries(); }

        TransferQueue& queue;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Worker)
    };

    void performEntries()
    {
        while (auto entry = takeNext())
        {
            auto report = performer (std::move (*entry), transport);

            // The report owns its callbacks and data: nothing in it refers to the queue,
            // which may be gone by the time it runs.
            if (! transport.wasCancelled() && ! transport.wasAborted())
                juce::MessageManager::callAsync (std::move (report));
        }
    }

    std::optional<Entry> takeNext()
    {
        const juce::ScopedLock sl (queueLock);

        if (pending.empty() || (worker.threadShouldExit() && ! finishQueued))
        {
            workerActive = false;
            return std::nullopt;
        }

        auto entry = std::move (pending.front());
        pending.pop_front();
        transport.clearAbort(); // an abort was meant for the entries before this one
        return entry;
    }

    const Performer performer;
    const bool finishQueued;
    HttpTransport transport;
    juce::CriticalSection queueLock;
    std::deque<Entry> pending;
    bool workerActive = false; // guarded by queueLock; false once the worker has committed to end

    // Last, so that it is built after what it uses; the destructor has ended it before any
    // member goes.
    Worker worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransferQueue)
};

} // namespace prismara
