#pragma once

#include <exception>
#include <string>

namespace prismara
{

// The one place that turns failures into what a player sees: a status and a short text.
// Internal details (SQL, library messages) go to the operator's log, never into a reply.
struct FailureReply
{
    int status;
    std::string text;
};

class FailureReplies
{
public:
    // For an exception caught while handling a request.
    static FailureReply forException (std::exception_ptr failure);

    // For an HTTP-level failure that has no text yet (unknown path, oversized body, ...).
    static std::string textForStatus (int status);
};

} // namespace prismara
