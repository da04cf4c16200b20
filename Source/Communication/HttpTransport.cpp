/*
 * Performs blocking HTTP transfers with libcurl on one reused handle, with limits on time, size
 * and redirects. The constructor sets the options that all transfers share; post and get add the
 * address and method, then perform runs the transfer and translates libcurl's code into an outcome
 * and, for failures, a readable cause. The body is gathered by receive, which libcurl calls during
 * the transfer. Two atomic flags, set by cancel and abortTransfer, end the wait early. One
 * transfer at a time may run, because the handle and the body pointer are shared.
 */
#include "Communication/HttpTransport.h"

#include "Settings.h"

#include <curl/curl.h>

#include <cerrno>

namespace prismara
{

namespace
{
// Applied to the first address and to redirects alike; another scheme, such as file, ends as
// refusedScheme.
constexpr const char* allowedSchemes = "http,https,ftp";

/** libcurl's global set-up must not run in two threads at once on every build, so it runs
    exactly once per process, on first use, and is never undone. */
void InitialiseLibcurlOnce()
{
    // The language makes threads that arrive together wait until this static is initialised, which
    // gives the once-only guarantee.
    static const auto result = curl_global_init (CURL_GLOBAL_DEFAULT);
    jassert (result == CURLE_OK);
    juce::ignoreUnused (result);
}

HttpTransport::Response::Outcome OutcomeOf (CURLcode code, bool bodyTooLarge)
{
    using Outcome = HttpTransport::Response::Outcome;

    if (code == CURLE_OK)
        return Outcome::complete;

    // The flag is needed because a body cut off by receive ends with libcurl's general write
    // error, which would otherwise be reported as failed. The code covers a declared length above
    // the limit.
    if (bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return Outcome::tooLarge;

    if (code == CURLE_UNSUPPORTED_PROTOCOL)
        return Outcome::refusedScheme;

    // Set by transfer itself when it sees a stop flag; no libcurl callback is installed for it.
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return Outcome::cancelled;

    return Outcome::failed;
}

HttpTransport::Response::Failure FailureOf (CURLcode code, long systemError)
{
    using Failure = HttpTransport::Response::Failure;

    if (code == CURLE_COULDNT_RESOLVE_HOST)
        return Failure::nameNotFound;

    // libcurl uses one code for every failed connection, so the system's error number tells a
    // refusal from a host that cannot be reached.
    if (code == CURLE_COULDNT_CONNECT)
        return systemError == ECONNREFUSED ? Failure::refused : Failure::unreachable;

    if (code == CURLE_OPERATION_TIMEDOUT)
        return Failure::timedOut;

    return Failure::broken;
}
} // namespace

struct HttpTransport::Curl
{
    // The comma expression runs the global set-up before the first handle is made. The handle
    // member is declared before multi, so this order holds for both.
    Curl() : handle ((InitialiseLibcurlOnce(), curl_easy_init())), multi (curl_multi_init()) {}

    ~Curl()
    {
        curl_multi_cleanup (multi);
        curl_easy_cleanup (handle);
        // Freed after the handle, which refers to this list without owning a copy.
        curl_slist_free_all (headers);
    }

    CURLcode transfer (const std::atomic<bool>& cancelled, const std::atomic<bool>& aborted);
    juce::String causeOf (CURLcode code, Response::Failure failure) const;
    static size_t receive (char* data, size_t size, size_t count, void* curl);

    CURL* const handle;
    CURLM* const multi; // holds the open connections between transfers
    curl_slist* headers = nullptr;
    juce::int64 maxBodyBytes = 0;
    juce::MemoryOutputStream* bodyUnderWay = nullptr; // only while a transfer runs
    // Set by receive and read after the transfer; perform clears it first so an earlier oversized
    // reply does not count against the next.
    bool bodyTooLarge = false;
};

HttpTransport::HttpTransport (Limits limitsToUse, juce::StringArray extraHeaders)
    : limits (limitsToUse), curl (std::make_unique<Curl>())
{
    auto* const handle = curl->handle;
    jassert (handle != nullptr && curl->multi != nullptr);

    for (auto& header : extraHeaders)
        curl->headers = curl_slist_append (curl->headers, header.toRawUTF8());

    // Copied into Curl because the static receive is given that object and not the transport.
    curl->maxBodyBytes = limits.maxBodyBytes;
    const auto userAgent = juce::String ("Prismara/") + Settings::clientVersion;

    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L); // time-outs must not raise signals in a worker thread
    curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, (long)limits.connectionTimeoutMs);
    // Covers the whole transfer, connecting and redirects included, whereas the limit above covers
    // connecting alone.
    curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, (long)limits.deadlineMs);
    // Works on a length the server declares; receive enforces the same limit on the bytes that
    // really arrive.
    curl_easy_setopt (handle, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)limits.maxBodyBytes);
    curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (handle, CURLOPT_MAXREDIRS, (long)limits.maxRedirects);
    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, allowedSchemes);
    curl_easy_setopt (handle, CURLOPT_REDIR_PROTOCOLS_STR, allowedSchemes);
    curl_easy_setopt (handle, CURLOPT_USERAGENT, userAgent.toRawUTF8());
    curl_easy_setopt (handle, CURLOPT_HTTPHEADER, curl->headers);
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host being contacted.
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, &Curl::receive);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, curl.get());
}

HttpTransport::~HttpTransport() = default;

HttpTransport::Response HttpTransport::post (const juce::URL& url)
{
    // The same encoding of the parameters, in the same order, as juce::URL gives them in a query.
    const auto form = url.getQueryString().fromFirstOccurrenceOf ("?", false, false);
    // The parameters are left out of the address here, because they travel in the request body.
    curl_easy_setopt (curl->handle, CURLOPT_URL, url.toString (false).toRawUTF8());
    // The size must be set before the fields: libcurl copies the form when the next option is set
    // and uses this size to know how much to take.
    curl_easy_setopt (curl->handle, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)form.getNumBytesAsUTF8());
    curl_easy_setopt (curl->handle, CURLOPT_COPYPOSTFIELDS, form.toRawUTF8());
    return perform();
}

HttpTransport::Response HttpTransport::get (const juce::URL& url)
{
    curl_easy_setopt (curl->handle, CURLOPT_URL, url.toString (true).toRawUTF8());
    // Puts the shared handle back to GET after an earlier post.
    curl_easy_setopt (curl->handle, CURLOPT_HTTPGET, 1L);
    return perform();
}

void HttpTransport::cancel()
{
    // Set before the wake-up, so the woken loop finds it. It is not cleared afterwards: later
    // transfers return cancelled without starting.
    cancelled = true;
    curl_multi_wakeup (curl->multi); // the transfer's wait ends now, not at its next time-out
}

void HttpTransport::abortTransfer()
{
    // A second flag with the same effect on a transfer as cancelled.
    aborted = true;
    curl_multi_wakeup (curl->multi);
}

HttpTransport::Response HttpTransport::perform()
{
    Response response;

    if (curl->handle == nullptr || curl->multi == nullptr || cancelled || aborted)
    {
        // A stop request takes precedence over a missing handle, which is reported as failed
        // without a cause.
        response.outcome = cancelled || aborted ? Response::Outcome::cancelled : Response::Outcome::failed;
        return response;
    }

    CURLcode code;

    {
        // Writes straight into the response's block, which it trims to the bytes received.
        juce::MemoryOutputStream body (response.body, false);
        curl->bodyUnderWay = &body;
        curl->bodyTooLarge = false;
        code = curl->transfer (cancelled, aborted);
        // The stream dies at the end of this block, and that trims the response's body to its real
        // size, so the body must not be examined before then.
        curl->bodyUnderWay = nullptr;
    }

    long statusCode = 0;
    curl_easy_getinfo (curl->handle, CURLINFO_RESPONSE_CODE, &statusCode);
    // Stays 0 when no HTTP response was received.
    response.statusCode = (int)statusCode;
    response.outcome = OutcomeOf (code, curl->bodyTooLarge);

    if (response.outcome != Response::Outcome::complete)
        response.body.reset();

    if (response.outcome == Response::Outcome::failed)
    {
        long systemError = 0;
        curl_easy_getinfo (curl->handle, CURLINFO_OS_ERRNO, &systemError);
        response.failure = FailureOf (code, systemError);
        // Filled for the failed outcome alone; the other outcomes explain themselves.
        response.cause = curl->causeOf (code, response.failure);
    }

    return response;
}

juce::String HttpTransport::Curl::causeOf (CURLcode code, Response::Failure failure) const
{
    // The address last tried, which after a redirect is not the one asked for.
    const char* lastAddress = nullptr;
    curl_easy_getinfo (handle, CURLINFO_EFFECTIVE_URL, &lastAddress);
    const juce::URL url (juce::String::fromUTF8 (lastAddress != nullptr ? lastAddress : ""));
    const auto host = url.getDomain();
    const auto place = url.getPort() > 0 ? host + ":" + juce::String (url.getPort()) : host;

    switch (failure)
    {
    case Response::Failure::nameNotFound:
        return "the name " + host + " was not found";
    case Response::Failure::refused:
        return place + " refused the connection";
    case Response::Failure::unreachable:
        return place + " could not be reached";
    case Response::Failure::timedOut:
        return place + " timed out";
    case Response::Failure::none:
    case Response::Failure::broken:
        break;
    }

    // Failures without a sentence of their own, such as a TLS error, use libcurl's description.
    return place + ": " + juce::String (curl_easy_strerror (code)).toLowerCase();
}

CURLcode HttpTransport::Curl::transfer (const std::atomic<bool>& cancelled, const std::atomic<bool>& aborted)
{
    // The multi interface only so that cancel() can wake the wait: the one handle runs alone.
    curl_multi_add_handle (multi, handle);
    auto code = CURLE_OK;

    for (int running = 1; running > 0;)
    {
        // Does what it can without blocking and lowers running to 0 when the transfer has ended,
        // well or badly.
        if (curl_multi_perform (multi, &running) != CURLM_OK)
        {
            code = CURLE_FAILED_INIT;
            break;
        }

        if (cancelled || aborted)
        {
            // Borrowed from libcurl so that OutcomeOf reports cancelled.
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }

        // Sleeps for at most 1000 ms and wakes early on network activity or curl_multi_wakeup.
        // Skipped once the transfer has ended, to avoid a pointless wait.
        if (running > 0)
            curl_multi_poll (multi, nullptr, 0, 1000, nullptr);
    }

    int messagesLeft = 0;

    // The transfer's own result comes as a message, not from curl_multi_perform. It is taken only
    // if the loop set no code, so a cancellation is not overwritten.
    while (auto* message = curl_multi_info_read (multi, &messagesLeft))
        if (message->msg == CURLMSG_DONE && code == CURLE_OK)
            code = message->data.result;

    // Needed on every way out, since the handle is added again for the next transfer; open
    // connections stay with multi for reuse.
    curl_multi_remove_handle (multi, handle);
    return code;
}

size_t HttpTransport::Curl::receive (char* data, size_t size, size_t count, void* curl)
{
    auto& self = *static_cast<Curl*> (curl);
    const auto bytes = size * count;

    // A body without a declared length is only measured as it arrives.
    if ((juce::int64) (self.bodyUnderWay->getDataSize() + bytes) > self.maxBodyBytes)
    {
        self.bodyTooLarge = true;
        // Returning fewer bytes than were offered makes libcurl stop. With a limit of 1048576 and
        // 1048000 bytes held, 576 more still fit and 577 end the transfer.
        return 0;
    }

    self.bodyUnderWay->write (data, bytes);
    return bytes;
}

} // namespace prismara
