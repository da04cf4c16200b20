/*
 * Wraps a route's handler so that two kinds of exception become replies, while its normal replies
 * pass through unchanged.
 */
#include "routes/FailureReplies.h"

#include "domain/StorageError.h"
#include "game/Refusal.h"
#include "routes/Replies.h"

namespace prismara
{

namespace
{

HttpResponse Failure (int status, std::string text)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move (text);
    return response;
}

} // namespace

Routes::Handler WithFailureReplies (Routes::Handler handler, ErrorLog& errors)
{
    // The handler is moved into the returned function, but the log is held by reference, so it
    // must outlive the routes that use the result.
    return [handler = std::move (handler), &errors] (const HttpRequest& request)
    {
        try
        {
            return handler (request);
        }
        catch (const Refusal& refusal)
        {
            return Failure (Replies::statusFor (refusal.kind()), refusal.what());
        }
        catch (const StorageError& error)
        {
            errors.write (std::string ("storage error: ") + error.what());
            return Failure (503, Replies::storageUnavailable());
        }
    };
}

} // namespace prismara
