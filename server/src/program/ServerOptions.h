#pragma once

#include "game/GameService.h"
#include "game/PasswordHasher.h"
#include "http/HttpSettings.h"

#include <string>

namespace prismara
{

// The server's command line.
struct ServerOptions
{
    std::string host = "127.0.0.1";
    int port = 8642;
    // The path the scripts are published under.
    std::string basePath = "/";
    // Where GET /metrics is served, apart from the game; not at all when the host is empty.
    std::string metricsHost;
    int metricsPort = 0;
    std::string dataDirectory = "data";
    int sqliteLogMegabytes = 16;
    std::string postgresUrl;
    int postgresConnections = 16;
    PasswordHasher::Strength hashing = PasswordHasher::Strength::interactive;
    int concurrentHashes = 2;
    GameSettings game;
    HttpSettings http;
    bool showHelp = false;

    // Reads the arguments; throws std::invalid_argument with a message for the user.
    // The PostgreSQL URL may also come from PRISMARA_POSTGRES_URL, which keeps a
    // password in it out of the process list.
    static ServerOptions parse (int argc, const char* const argv[]);
    static std::string usage();
};

} // namespace prismara
