/*
 * Runs each queued request as one blocking fetch on the queue's worker and packs the result, with
 * the request's handler, into a closure that delivers it later.
 */
#include "Communication/DatabaseCommunication.h"

namespace prismara
{

namespace
{
ServerResponse PostForResponse (const juce::URL& url, HttpTransport& transport)
{
    const auto response = transport.post (url);

    // An HTTP error such as 500 still counts as complete and keeps its status and text; other
    // outcomes leave status 0 and an empty text beside the failure.
    if (response.outcome != HttpTransport::Response::Outcome::complete)
        return { 0, {}, RequestFailure::of (response, DatabaseCommunication::requestDeadlineMs) };

    return { response.statusCode,
             juce::String::createStringFromData (response.body.getData(), (int)response.body.getSize()), std::nullopt };
}
} // namespace

DatabaseCommunication::DatabaseCommunication (AtStop atStop) : DatabaseCommunication (PostForResponse, atStop) {}

DatabaseCommunication::DatabaseCommunication (Fetch fetch, AtStop atStop)
    : queue (
          "DatabaseCommunication", requestDeadlineMs, maxReplyBytes,
          [fetch = std::move (fetch)] (Request request, HttpTransport& transport) -> TransferQueue<Request>::Report
          {
              // The fetch happens while this closure is being built; calling the closure only runs
              // the handler.
              return [onResponse = std::move (request.onResponse), response = fetch (request.url, transport)]
              { onResponse (response); };
          },
          {}, atStop == AtStop::sendQueued)
{
}

void DatabaseCommunication::request (juce::URL url, ResponseHandler callback)
{
    queue.enqueue ({ std::move (url), std::move (callback) });
}

} // namespace prismara
