#include "Communication/DatabaseCommunication.h"

DatabaseCommunication::DatabaseCommunication()
    : TransferQueue ("DatabaseCommunication", requestDeadlineMs, maxReplyBytes)
{
}

DatabaseCommunication::~DatabaseCommunication()
{
    stopWorker();
}

void DatabaseCommunication::request (juce::URL url, ReplyHandler callback)
{
    enqueue ({ std::move (url), std::move (callback) });
}

DatabaseCommunication::Report DatabaseCommunication::perform (std::pair<juce::URL, ReplyHandler> entry)
{
    return [callback = std::move (entry.second), reply = fetch (entry.first)] { callback (reply); };
}

juce::String DatabaseCommunication::fetch (const juce::URL& url)
{
    const auto response = transport.post (url);

    if (response.outcome != HttpTransport::Response::Outcome::complete)
        return connectionFailure (response);

    return juce::String::createStringFromData (response.body.getData(), (int)response.body.getSize());
}
