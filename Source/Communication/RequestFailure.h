#pragma once

#include "Communication/HttpTransport.h"

namespace prismara
{

/** Why a transfer brought no response to read: the kind of failure, for the code that decides
    what to do, and the words for the player. */
struct RequestFailure
{
    enum class Cause
    {
        noAnswer,          // no connection could be made, or it broke off
        timedOut,          // no whole response within the deadline
        connectionRefused, // nothing at the address took the connection
        tooLarge,          // the response passed the cap on its size
        httpStatus         // an error status with nothing said of why
    };

    /** The failure of a transfer that did not complete; deadlineMs is the transfer's. */
    static RequestFailure of (const HttpTransport::Response& response, int deadlineMs);

    /** An error status that came without a word of explanation. */
    static RequestFailure ofStatus (int statusCode);

    /** For the player: the words every connection failure starts with, then what happened in
        plain words and what to do. The status code stands only for a response that arrived;
        otherwise it is 0. */
    juce::String text() const;

    Cause cause = Cause::noAnswer;
    int statusCode = 0;  // of a response that arrived (httpStatus), 0 otherwise
    juce::String detail; // as the transport words it: "example.org:80 refused the connection"
    int deadlineMs = 0;  // of a transfer that timed out
};

} // namespace prismara
