#include "ScriptedServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace
{
/** A form key or value as the client encoded it with juce::URL, decoded. */
std::string Decoded (const std::string& encoded)
{
    return juce::URL::removeEscapeChars (juce::String::fromUTF8 (encoded.data(), (int)encoded.size())).toStdString();
}

std::vector<std::pair<std::string, std::string>> parseForm (const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> form;

    if (body.empty())
        return form;

    size_t start = 0;

    while (start <= body.size())
    {
        const auto end = std::min (body.find ('&', start), body.size());
        const auto pair = body.substr (start, end - start);
        const auto equals = pair.find ('=');
        const auto key = pair.substr (0, equals);
        const auto value = equals == std::string::npos ? std::string() : pair.substr (equals + 1);
        form.emplace_back (Decoded (key), Decoded (value));
        start = end + 1;
    }

    return form;
}
} // namespace

std::string RecordedRequest::field (const std::string& name) const
{
    for (const auto& [key, value] : form)
        if (key == name)
            return value;

    return {};
}

ScriptedServer::ScriptedServer() : http (std::make_unique<httplib::Server>())
{
    auto handler = [this] (const httplib::Request& req, httplib::Response& res)
    {
        RecordedRequest request{ req.method, req.path.substr (1), req.get_header_value ("Content-Type"),
                                 parseForm (req.body) };
        bool trickles = false;

        {
            std::lock_guard<std::mutex> sl (lock);
            recorded.push_back (request);
            trickles =
                std::find (tricklingScripts.begin(), tricklingScripts.end(), request.script) != tricklingScripts.end();
        }

        if (trickles)
        {
            res.set_chunked_content_provider ("text/plain",
                                              [this] (size_t, httplib::DataSink& sink)
                                              {
                                                  std::this_thread::sleep_for (std::chrono::milliseconds (50));
                                                  return http->is_running() && sink.write ("0123456789", 10);
                                              });
            return;
        }

        res.set_content (answerFor (request), "text/plain; charset=utf-8");
    };

    http->Post (R"(/(.*))", handler);
    http->Get (R"(/(.*))", handler);
    port = http->bind_to_any_port ("127.0.0.1");
    listener = std::thread ([this] { http->listen_after_bind(); });

    while (! http->is_running())
        std::this_thread::yield();
}

ScriptedServer::~ScriptedServer()
{
    http->stop();
    listener.join();
}

juce::URL ScriptedServer::baseURL() const
{
    return juce::URL ("http://127.0.0.1:" + juce::String (port) + "/");
}

void ScriptedServer::reply (const std::string& script, std::string text)
{
    replyWith (script, [text] (const RecordedRequest&) { return text; });
}

void ScriptedServer::replyWith (const std::string& script,
                                std::function<std::string (const RecordedRequest&)> responder)
{
    std::lock_guard<std::mutex> sl (lock);
    responders[script] = std::move (responder);
}

void ScriptedServer::trickle (const std::string& script)
{
    std::lock_guard<std::mutex> sl (lock);
    tricklingScripts.push_back (script);
}

std::vector<RecordedRequest> ScriptedServer::requests() const
{
    std::lock_guard<std::mutex> sl (lock);
    return recorded;
}

std::vector<RecordedRequest> ScriptedServer::requestsFor (const std::string& script) const
{
    std::vector<RecordedRequest> matching;

    for (auto& request : requests())
        if (request.script == script)
            matching.push_back (request);

    return matching;
}

void ScriptedServer::clearRequests()
{
    std::lock_guard<std::mutex> sl (lock);
    recorded.clear();
}

std::string ScriptedServer::answerFor (const RecordedRequest& request)
{
    std::function<std::string (const RecordedRequest&)> responder;

    {
        std::lock_guard<std::mutex> sl (lock);
        const auto found = responders.find (request.script);

        if (found == responders.end())
            return "succes";

        responder = found->second;
    }

    return responder (request);
}
