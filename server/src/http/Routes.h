#pragma once

#include "http/HttpExchange.h"

#include <functional>
#include <string>
#include <vector>

namespace prismara
{

// What the server answers on which paths, whatever carries the requests. Paths are given
// relative to the base path the server is published under. All routes are added before
// the server starts; they are only read while it runs.
class Routes
{
public:
    using Handler = std::function<HttpResponse (const HttpRequest&)>;
    // Whether a request of the password lane comes from a client the game recognises, and
    // goes to the part of the lane that strangers cannot fill. Runs on an I/O thread: it
    // must answer at once, without waiting for anything.
    using Recogniser = std::function<bool (const HttpRequest&)>;

    // Which threads run a route: the shared workers, the password lane of requests that wait
    // for a password hash, or the thread that sends the web pages and their pictures in the
    // processors' spare time, so that readers of pages never slow the game's requests.
    enum class Lane
    {
        workers,
        password,
        pages
    };

    struct Route
    {
        std::string method;
        // The path as it was added, relative to the base path; also the route's label in
        // logs and metrics, which cannot grow with what players send.
        std::string name;
        Handler handler;
        Lane lane;
        // For the password lane; none recognises nobody.
        Recogniser recognised;
    };

    explicit Routes (std::string basePath = "/");

    // A path ending in '*' takes every path that starts with the part before it.
    void add (std::string method, std::string relativePath, Handler handler, Lane lane = Lane::workers,
              Recogniser recognised = {});

    // Null when nothing here answers the method and path. HEAD takes the GET route, whose
    // reply is then sent without its body.
    const Route* find (const std::string& method, const std::string& path) const;

    // The methods some route takes at the path, as an Allow header field lists them
    // ("GET, HEAD", "POST"); empty when the path is unknown.
    std::string allowedMethods (const std::string& path) const;

    const std::string& basePath() const { return base; }

private:
    bool underBase (const std::string& path) const;
    bool matches (const Route& route, const std::string& path) const;

    std::string base;
    std::vector<Route> routes;
};

} // namespace prismara
