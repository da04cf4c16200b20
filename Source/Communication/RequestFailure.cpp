/*
 * Sorts a transfer that did not complete, or a bare error status, into a cause and words that
 * cause for the player. The two static functions fill the record, and text() later builds its
 * sentence from those fields alone.
 */
#include "Communication/RequestFailure.h"

namespace prismara
{

RequestFailure RequestFailure::of (const HttpTransport::Response& response, int deadlineMs)
{
    using Failure = HttpTransport::Response::Failure;
    // The cause starts as noAnswer and stays so for a host not found, a broken connection or a
    // refused scheme. A time-out after a status of 200 still leaves statusCode at 0.
    RequestFailure failure;
    failure.detail = response.cause;
    failure.deadlineMs = deadlineMs;

    // A status received before the response broke off was not a reply's: it is not kept.
    if (response.outcome == HttpTransport::Response::Outcome::tooLarge)
        failure.cause = Cause::tooLarge;
    else if (response.failure == Failure::timedOut)
        failure.cause = Cause::timedOut;
    else if (response.failure == Failure::refused)
        failure.cause = Cause::connectionRefused;
    else if (response.outcome == HttpTransport::Response::Outcome::refusedScheme)
        failure.detail = "the server sent the request on to an address that is not http, https or ftp";

    return failure;
}

RequestFailure RequestFailure::ofStatus (int statusCode)
{
    RequestFailure failure;
    failure.cause = Cause::httpStatus;
    failure.statusCode = statusCode;
    return failure;
}

juce::String RequestFailure::text() const
{
    const auto start = "Failed to connect, status code = " + juce::String (statusCode) + ": ";

    switch (cause)
    {
    case Cause::timedOut:
        // Whole seconds, rounded down: a deadline of 60000 ms reads as 60 s.
        return start + "no answer came in " + juce::String (deadlineMs / 1000) +
               " s. Check the connection and try again.";
    case Cause::connectionRefused:
        return start + detail + ": no server is running there. Try again later.";
    case Cause::tooLarge:
        return start + "the answer was too large to be read. Try again later.";
    case Cause::httpStatus:
        return start + "the server gave no reason. Try again later.";
    // Leaves the switch for the ending below, where detail says what happened.
    case Cause::noAnswer:
        break;
    }

    return start + detail + ". Check the connection and try again.";
}

} // namespace prismara
