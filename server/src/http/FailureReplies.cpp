/*
 * Turns failures into a status and a text for the client. A refusal's own message reaches the
 * client, while details of storage and other errors go to stderr and the client gets a fixed
 * sentence. Failures known only by their status get their text from a separate table.
 */
#include "http/FailureReplies.h"

#include "game/Refusal.h"
#include "storage/StorageError.h"

#include <cstdio>

namespace prismara
{

namespace
{

int statusFor (RefusalKind kind)
{
    switch (kind)
    {
    case RefusalKind::badInput:
        return 400;
    case RefusalKind::wrongCredentials:
        return 401;
    case RefusalKind::noSession:
        return 403;
    case RefusalKind::notFound:
        return 404;
    case RefusalKind::conflict:
        return 409;
    case RefusalKind::tooMany:
        return 429;
    case RefusalKind::unavailable:
        return 503;
    }
    // Reached only by a value outside the named kinds.
    return 400;
}

} // namespace

FailureReply FailureReplies::forException (std::exception_ptr failure)
{
    try
    {
        // Rethrowing lets the handlers below sort the failure by its type; the first match wins,
        // so the general ones come last. The pointer must not be null.
        std::rethrow_exception (failure);
    }
    catch (const Refusal& refusal)
    {
        return { statusFor (refusal.kind()), refusal.what() };
    }
    catch (const StorageError& error)
    {
        std::fprintf (stderr, "storage error: %s\n", error.what());
        return { 503, "The game's database is not available right now, please try again later" };
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "internal error: %s\n", error.what());
    }
    catch (...)
    {
        std::fprintf (stderr, "internal error of unknown kind\n");
    }
    // Both general handlers above fall through to here after logging.
    return { 500, "The server ran into a problem, please try again later" };
}

std::string FailureReplies::textForStatus (int status)
{
    switch (status)
    {
    case 400:
        return "The request could not be read";
    case 404:
        return "There is no such script on this server";
    case 405:
        return "Scripts on this server only take POST requests";
    case 408:
        return "The request took too long to arrive";
    case 413:
        return "The request is too large";
    case 414:
        return "The request address is too long";
    case 503:
        return "The server is busy, please try again later";
    default:
        // Statuses without a text of their own are split at 500: 502 is told as a server problem,
        // 431 as a refusal.
        return status >= 500 ? "The server ran into a problem, please try again later" : "The request was refused";
    }
}

} // namespace prismara
