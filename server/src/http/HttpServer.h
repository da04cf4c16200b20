#pragma once

#include "game/GameService.h"
#include "http/ConnectionCloser.h"
#include "http/ErrorLog.h"
#include "http/FormFields.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>

namespace prismara
{

struct HttpSettings
{
    std::string basePath = "/";
    // Each open connection holds a thread while it lives, so the pool is sized for slow
    // or idle clients as well as for busy ones.
    int threads = 128;
    std::size_t maxBodyBytes = 256 * 1024;
    int readTimeoutSeconds = 5;
    int keepAliveSeconds = 5;
    // Take the client's address from X-Real-IP when the connection comes from a reverse
    // proxy on this machine.
    bool trustProxy = false;
    bool logRequests = true;
};

// The game's scripts over HTTP: each is a POST route under the base path that reads a
// form, calls the game service and writes the plain-text reply the client parses.
class HttpServer
{
public:
    HttpServer (GameService& game, HttpSettings settings);

    // Binds to the address; port 0 picks a free port. Returns the port bound to, or
    // throws std::runtime_error.
    int bind (const std::string& host, int port);
    // Serves until stop() is called; requests under way are finished first.
    void run();
    // Stops run() from another thread and waits until it has returned. run() must have
    // been started (or be about to start) on some thread.
    void stop();

private:
    using Script = std::function<std::string (const FormFields&, const std::string& clientAddress)>;

    void addScript (const std::string& name, Script script);
    void addScripts();
    std::string clientAddress (const httplib::Request& request) const;

    GameService& game;
    const HttpSettings settings;
    ConnectionCloser closer;
    ErrorLog errors{ stderr, std::chrono::minutes (1) };
    httplib::Server server;
    int listeningSocket = -1;
    std::mutex runMutex;
    std::condition_variable runEnded;
    bool runFinished = false;
};

} // namespace prismara
