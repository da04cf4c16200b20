#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace prismara
{

/** Performs HTTP transfers one at a time with libcurl, for one owner.

    The one libcurl handle, with the connections it holds open, is kept between transfers, so
    a run of requests to the same server reuses its connection. Every transfer is bounded: a connection time-out, an
    overall deadline, a cap on the body and on redirects, and only http, https and ftp
    addresses, also as redirect targets. TLS certificates are verified against the system's
    store.

    Transfers run on the caller's thread; cancel() may be called from any other thread and
    ends the transfer under way at once, even while nothing arrives. */
class HttpTransport
{
public:
    struct Limits
    {
        int connectionTimeoutMs;
        int deadlineMs;
        juce::int64 maxBodyBytes;
        int maxRedirects;
    };

    struct Response
    {
        enum class Outcome
        {
            complete,      // a response arrived whole, whatever its status
            failed,        // no connection, a broken one, or the deadline passed
            tooLarge,      // the body would pass the cap
            refusedScheme, // the address or a redirect uses a scheme other than http, https or ftp
            cancelled
        };

        /** Of a failed transfer: what kept the response from arriving whole. */
        enum class Failure
        {
            none,
            nameNotFound, // the host's name was not found
            refused,      // the host refused the connection: nothing listens there
            unreachable,  // no connection could be made
            timedOut,     // the deadline passed before the response was whole
            broken        // the connection broke, or the response could not be read
        };

        Outcome outcome = Outcome::failed;
        Failure failure = Failure::none;
        int statusCode = 0; // the last status received, 0 when none
        juce::MemoryBlock body;
        juce::String cause; // why a transfer failed, naming the address: "example.org:80 refused the connection"
    };

    /** extraHeaders are sent with every transfer, each as "Name: value". */
    HttpTransport (Limits limits, juce::StringArray extraHeaders = {});
    ~HttpTransport();

    /** POSTs the URL's parameters, in order, as an application/x-www-form-urlencoded body. */
    Response post (const juce::URL& url);

    /** GETs the URL, its parameters in the query. */
    Response get (const juce::URL& url);

    /** Ends the transfer under way and refuses every later one. Thread-safe. */
    void cancel();
    bool wasCancelled() const { return cancelled; }

    /** Ends the transfer under way, or the next one if none is, and lets later ones run once
        clearAbort() has been called. Thread-safe. */
    void abortTransfer();
    void clearAbort() { aborted = false; }
    bool wasAborted() const { return aborted; }

private:
    struct Curl; // libcurl's handles, which only the transport's source file sees

    Response perform();

    const Limits limits;
    const std::unique_ptr<Curl> curl;
    std::atomic<bool> cancelled{ false };
    std::atomic<bool> aborted{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HttpTransport)
};

} // namespace prismara
