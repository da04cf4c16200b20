/*
 * Maps a status, or a refusal made before a route runs, to a fixed sentence for the reply. The
 * wording matches that of the like methods in Replies, so a change here has to be made there too
 * if they are to stay alike.
 */
#include "http/StatusTexts.h"

namespace prismara
{

std::string TextForStatus (int status)
{
    switch (status)
    {
    case 400:
        return "The request could not be read";
    case 404:
        return "There is no such script on this server";
    case 408:
        return "The request took too long to arrive";
    case 413:
        return "The request is too large";
    case 414:
        return "The request address is too long";
    case 415:
        return "Scripts on this server take URL-encoded form fields, not multipart bodies";
    case 503:
        return "The server is busy, please try again later";
    default:
        // Statuses without a case are split at 500: 502 reads as a server problem, 405 as a
        // refusal.
        return status >= 500 ? "The server ran into a problem, please try again later" : "The request was refused";
    }
}

std::string BusyWithPasswords()
{
    return "The server is busy checking passwords, please try again in a moment";
}

std::string MethodNotAllowed (const std::string& allowed)
{
    return "This address only takes " + allowed + " requests";
}

} // namespace prismara
