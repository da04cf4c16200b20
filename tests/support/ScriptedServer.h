#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib
{
class Server;
}

namespace prismara
{

/** One request as the server saw it: the form fields keep the order they were sent in. */
struct RecordedRequest
{
    std::string method;
    std::string script; // the path without its leading "/"
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> form;
    std::vector<std::pair<std::string, std::string>> headers;
    int clientPort = 0; // tells the connections apart

    std::string field (const std::string& name) const;
    std::string header (const std::string& name) const; // "" when it was not sent
};

/** A whole answer: any status, content type and bytes, or a redirect. */
struct ScriptedAnswer
{
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::string location; // sent as the Location header when not empty
};

/** An HTTP server on a free loopback port, started by the constructor and stopped by the
    destructor. It records every request and answers each script with the text the test
    set for it ("succes" unless told otherwise). */
class ScriptedServer
{
public:
    ScriptedServer();
    ~ScriptedServer();

    /** "http://127.0.0.1:<port>/", the base URL to point the client at. */
    juce::URL baseURL() const;

    void reply (const std::string& script, std::string text);
    void replyWith (const std::string& script, std::function<std::string (const RecordedRequest&)> responder);
    void answer (const std::string& script, ScriptedAnswer answer);

    /** Answers the script with the file's bytes, read in pieces as they are sent, so that even
        a large file adds little to the memory of the process that serves it. */
    void serveFile (const std::string& script, const juce::File& file, std::string contentType);

    /** Answers the script with a "302 Found" that points at the location. */
    void redirect (const std::string& script, const std::string& location);

    /** Makes the script answer a few bytes at a time, slowly and without end, until the
        server stops. */
    void trickle (const std::string& script);

    /** Makes the script answer with the bytes in twenty pieces, one every 50 ms. */
    void trickle (const std::string& script, std::string bytes, std::string contentType);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsFor (const std::string& script) const;
    void clearRequests();

private:
    /** What a trickling script sends: its bytes, or endless digits when it has none. */
    struct Trickle
    {
        std::string bytes;
        std::string contentType = "text/plain";
    };

    ScriptedAnswer answerFor (const RecordedRequest&);

    std::unique_ptr<httplib::Server> http;
    std::thread listener;
    int port = 0;

    mutable std::mutex lock;
    std::vector<RecordedRequest> recorded;
    std::map<std::string, std::function<ScriptedAnswer (const RecordedRequest&)>> responders;
    std::map<std::string, Trickle> tricklingScripts;
    std::map<std::string, std::pair<juce::File, std::string>> servedFiles; // with their content types
};

} // namespace prismara
