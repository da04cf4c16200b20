#include "Communication/DatabaseCommunication.h"

namespace prismara
{

namespace
{
juce::String PostForReply (const juce::URL& url, HttpTransport& transport)
{
    const auto response = transport.post (url);

    if (response.outcome != HttpTransport::Response::Outcome::complete)
        return ConnectionFailureText (response.statusCode, response.cause);

    return juce::String::createStringFromData (response.body.getData(), (int)response.body.getSize());
}
} // namespace

DatabaseCommunication::DatabaseCommunication() : DatabaseCommunication (PostForReply) {}

DatabaseCommunication::DatabaseCommunication (Fetch fetch)
    : queue ("DatabaseCommunication", requestDeadlineMs, maxReplyBytes,
             [fetch = std::move (fetch)] (Request request, HttpTransport& transport) -> TransferQueue<Request>::Report {
                 return [onReply = std::move (request.onReply), reply = fetch (request.url, transport)]
                 { onReply (reply); };
             })
{
}

void DatabaseCommunication::request (juce::URL url, ReplyHandler callback)
{
    queue.enqueue ({ std::move (url), std::move (callback) });
}

} // namespace prismara
