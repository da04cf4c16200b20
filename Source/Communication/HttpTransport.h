#pragma once

#include <juce_core/juce_core.h>

#include <curl/curl.h>

#include <atomic>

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

        Outcome outcome = Outcome::failed;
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
    Response perform();
    juce::String causeOf (CURLcode code) const;
    CURLcode transfer();

    static size_t receive (char* data, size_t size, size_t count, void* transport);

    const Limits limits;
    CURL* const handle;
    CURLM* const multi; // holds the open connections between transfers
    curl_slist* headers = nullptr;
    juce::MemoryOutputStream* bodyUnderWay = nullptr; // only while a transfer runs
    bool bodyTooLarge = false;
    std::atomic<bool> cancelled{ false };
    std::atomic<bool> aborted{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HttpTransport)
};

} // namespace prismara
