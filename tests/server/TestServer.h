#pragma once

#include "game/Gallery.h"
#include "game/GameService.h"
#include "game/PasswordHasher.h"
#include "routes/GalleryRoutes.h"
#include "routes/GameScripts.h"
#include "http/HttpServer.h"
#include "http/Routes.h"
#include "storage/Storage.h"

#include <filesystem>
#include <httplib.h>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace prismara::test
{

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Reply
{
    int status;
    std::string body;
};

// A GET's reply with its header fields.
struct Fetched
{
    int status;
    httplib::Headers headers;
    std::string body;

    std::string header (const std::string& name) const;
};

// Encodes form fields the way a browser or the game client does.
std::string FormBody (const Fields& fields);

// A temporary folder for this test process's SQLite databases.
std::filesystem::path TestRoot();

// The PostgreSQL URL of the throwaway test cluster, empty when none was started.
std::string TestPostgresUrl();

// Opens a fresh, empty storage of the backend ("sqlite" in dataDirectory, or "postgres"
// with its schema dropped first).
std::unique_ptr<Storage> FreshStorage (const std::string& backend, const std::string& dataDirectory);

// A complete game server on a free loopback port, running in this process.
class TestServer
{
public:
    TestServer (const std::string& backend, const std::string& dataDirectory,
                GameSettings settings = defaultSettings());
    ~TestServer();

    static GameSettings defaultSettings();

    int port() const { return boundPort; }
    Reply post (const std::string& script, const Fields& fields);
    Reply postRaw (const std::string& script, const std::string& body);
    // The form posted from another loopback address (any 127.x.y.z), as another player would.
    Reply postFrom (const std::string& sourceAddress, const std::string& script, const Fields& fields);
    Fetched get (const std::string& path);
    // The counts behind the server's limits.
    LimitBook& limitBook() { return storage->limits(); }

private:
    std::unique_ptr<Storage> storage;
    PasswordHasher hasher{ PasswordHasher::Strength::minimal, 4 };
    std::unique_ptr<GameService> game;
    std::unique_ptr<Gallery> gallery;
    std::unique_ptr<Leaderboard> leaderboard;
    Routes routes;
    ErrorLog errors{ stderr, std::chrono::minutes (1) };
    std::unique_ptr<HttpServer> http;
    int boundPort = 0;
    std::thread serving;
};

} // namespace prismara::test
