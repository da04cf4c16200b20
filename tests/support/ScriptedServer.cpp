/*
 * Runs an httplib server on a thread of its own and answers each request from tables that the test
 * fills by script name. The handler records a request before it answers it, so a client that has
 * its reply can count on the request being listed. The library's threads and the test's thread
 * share the records and the tables, which `lock` guards. Answers are sent, and responders run,
 * without the lock.
 */
#include "ScriptedServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace prismara
{

namespace
{
/** A form key or value as the client encoded it with juce::URL, decoded. */
std::string Decoded (const std::string& encoded)
{
    return juce::URL::removeEscapeChars (juce::String::fromUTF8 (encoded.data(), (int)encoded.size())).toStdString();
}

std::vector<std::pair<std::string, std::string>> ParseForm (const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> form;

    // Without this, the loop below would run once and add a field with an empty name.
    if (body.empty())
        return form;

    size_t start = 0;

    while (start <= body.size())
    {
        // Splitting comes before decoding, so an encoded "&" or "=" inside a value stays part of
        // it. "a=1&b" gives a with "1", then b with an empty value, and ends when start reaches 6.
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

// Gives the first of several fields with the same name. A missing field and an empty one both give
// "", so a test that must tell them apart has to look in `form`.
std::string RecordedRequest::field (const std::string& name) const
{
    for (const auto& [key, value] : form)
        if (key == name)
            return value;

    return {};
}

std::string RecordedRequest::header (const std::string& name) const
{
    // HTTP header names do not depend on case, so neither does the search.
    for (const auto& [key, value] : headers)
        if (juce::String (key).equalsIgnoreCase (juce::String (name)))
            return value;

    return {};
}

ScriptedServer::ScriptedServer() : http (std::make_unique<httplib::Server>())
{
    auto handler = [this] (const httplib::Request& req, const std::string& body, httplib::Response& res)
    {
        RecordedRequest request{ req.method,
                                 req.path.substr (1),
                                 req.get_header_value ("Content-Type"),
                                 ParseForm (body),
                                 { req.headers.begin(), req.headers.end() },
                                 req.remote_port };
        std::optional<Trickle> trickle;
        std::optional<std::pair<juce::File, std::string>> file;

        {
            // The entries are copied out under the lock, so a slow answer does not hold up other
            // requests or the test, and a later change to the tables does not affect an answer
            // under way.
            std::lock_guard<std::mutex> sl (lock);
            recorded.push_back (request);
            const auto trickling = tricklingScripts.find (request.script);
            const auto served = servedFiles.find (request.script);

            if (trickling != tricklingScripts.end())
                trickle = trickling->second;

            if (served != servedFiles.end())
                file = served->second;
        }

        // A served file wins over a trickle, and a trickle over a responder, whichever was set
        // last. Calling reply() for a script that serves a file therefore changes nothing.
        if (file.has_value())
        {
            // The library calls the provider after this handler has returned, so the lambda shares
            // ownership of the stream to keep it open.
            auto stream = std::make_shared<juce::FileInputStream> (file->first);
            res.set_content_provider ((size_t)file->first.getSize(), file->second,
                                      [stream] (size_t offset, size_t length, httplib::DataSink& sink)
                                      {
                                          char piece[65536];
                                          stream->setPosition ((juce::int64)offset);
                                          // The library calls again with a later offset until the
                                          // whole size is sent: 150000 bytes go as 65536, 65536
                                          // and 18928. A read that yields nothing returns false,
                                          // which breaks off the answer.
                                          const auto read =
                                              stream->read (piece, (int)std::min (length, sizeof (piece)));
                                          return read > 0 && sink.write (piece, (size_t)read);
                                      });
            return;
        }

        if (trickle.has_value())
        {
            res.set_chunked_content_provider (trickle->contentType,
                                              [this, bytes = trickle->bytes] (size_t offset, httplib::DataSink& sink)
                                              {
                                                  // Every call waits first, which sets the pace of the
                                                  // pieces.
                                                  std::this_thread::sleep_for (std::chrono::milliseconds (50));

                                                  if (! http->is_running())
                                                      return false;

                                                  // done() is not reached on this path, so the digits
                                                  // have no end of their own.
                                                  if (bytes.empty())
                                                      return sink.write ("0123456789", 10);

                                                  // 1000 bytes go 51 at a time, nineteen full pieces
                                                  // and a last one of 31. The + 1 keeps a piece from
                                                  // being empty when there are fewer than 20 bytes,
                                                  // and short answers take fewer pieces: 100 bytes go
                                                  // 6 at a time in 17.
                                                  if (offset < bytes.size())
                                                      return sink.write (
                                                          bytes.data() + offset,
                                                          std::min (bytes.size() - offset, bytes.size() / 20 + 1));

                                                  // Reached on the call after the last piece, and ends
                                                  // the chunked answer properly.
                                                  sink.done();
                                                  return true;
                                              });
            return;
        }

        const auto scripted = answerFor (request);
        res.status = scripted.status;

        if (! scripted.location.empty())
            res.set_header ("Location", scripted.location);

        res.set_content (scripted.body, scripted.contentType);
    };

    // As the game server does: without TCP_NODELAY a client that keeps its connection
    // waits on Nagle's algorithm and delayed acknowledgements for every reply.
    http->set_tcp_nodelay (true);
    // POST bodies are read here: given the request whole, the library refuses a form over 8 KiB
    // with a bare 413 before any handler runs, and a Tri upload is larger than that.
    http->Post (R"(/(.*))",
                [handler] (const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read)
                {
                    std::string body;

                    // A POST with neither header carries no body, so nothing is read and its form
                    // stays empty.
                    if (req.has_header ("Content-Length") || req.has_header ("Transfer-Encoding"))
                        read (
                            [&body] (const char* data, size_t length)
                            {
                                body.append (data, length);
                                return true;
                            });

                    handler (req, body, res);
                });
    http->Get (R"(/(.*))", [handler] (const httplib::Request& req, httplib::Response& res) { handler (req, {}, res); });
    // Binding before the thread starts means that the port is known by the time the constructor
    // returns and baseURL() can be used.
    port = http->bind_to_any_port ("127.0.0.1");
    listener = std::thread ([this] { http->listen_after_bind(); });

    // Waits for the listener thread, so that requests, or the stop() in the destructor, find the
    // server running.
    while (! http->is_running())
        std::this_thread::yield();
}

ScriptedServer::~ScriptedServer()
{
    // Stopping makes listen_after_bind() return. Joining first would wait for ever, and the thread
    // must be joined before its member is destroyed.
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
    // Replaces what reply(), replyWith(), answer() or redirect() set for the script before, as
    // they share this table. The wrapper leaves the status at 200 and the content type at plain
    // text.
    responders[script] = [responder = std::move (responder)] (const RecordedRequest& request)
    {
        ScriptedAnswer answer;
        answer.body = responder (request);
        return answer;
    };
}

void ScriptedServer::answer (const std::string& script, ScriptedAnswer answer)
{
    std::lock_guard<std::mutex> sl (lock);
    responders[script] = [answer = std::move (answer)] (const RecordedRequest&) { return answer; };
}

void ScriptedServer::serveFile (const std::string& script, const juce::File& file, std::string contentType)
{
    std::lock_guard<std::mutex> sl (lock);
    // Only the file's path is kept, so each request opens the file anew and sends what it holds
    // then.
    servedFiles[script] = { file, std::move (contentType) };
}

void ScriptedServer::redirect (const std::string& script, const std::string& location)
{
    ScriptedAnswer found;
    found.status = 302;
    found.location = location;
    // answer() takes the lock itself. Holding it here as well would deadlock, as the mutex is not
    // recursive.
    answer (script, std::move (found));
}

void ScriptedServer::trickle (const std::string& script)
{
    std::lock_guard<std::mutex> sl (lock);
    // An entry without bytes is what the handler takes as a request for endless digits.
    tricklingScripts[script] = {};
}

void ScriptedServer::trickle (const std::string& script, std::string bytes, std::string contentType)
{
    std::lock_guard<std::mutex> sl (lock);
    tricklingScripts[script] = { std::move (bytes), std::move (contentType) };
}

std::vector<RecordedRequest> ScriptedServer::requests() const
{
    std::lock_guard<std::mutex> sl (lock);
    return recorded;
}

std::vector<RecordedRequest> ScriptedServer::requestsFor (const std::string& script) const
{
    std::vector<RecordedRequest> matching;

    // requests() returns a copy made under the lock, so the loop needs no lock and is not
    // disturbed by requests that arrive meanwhile.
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

ScriptedAnswer ScriptedServer::answerFor (const RecordedRequest& request)
{
    std::function<ScriptedAnswer (const RecordedRequest&)> responder;

    {
        std::lock_guard<std::mutex> sl (lock);
        const auto found = responders.find (request.script);

        if (found == responders.end())
        {
            ScriptedAnswer accepted;
            accepted.body = "succes";
            return accepted;
        }

        responder = found->second;
    }

    // Called without the lock, so a responder may itself use requests() or reply() on this server.
    // Requests on different connections can run the same responder at once, so state it captures
    // by reference needs its own guard.
    return responder (request);
}

} // namespace prismara
