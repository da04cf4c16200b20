/*
 * Runs a complete game server inside the test process and lets tests talk to it over real HTTP on
 * loopback. The constructor opens an emptied storage, builds the game, gallery and leaderboard on
 * it, registers their routes, binds a port and then serves on a thread of its own; the destructor
 * stops the server and joins that thread. post and get make a new httplib client for each request,
 * while postFrom goes through RawHttp so that the source address can be chosen.
 */
#include "TestServer.h"

#include "RawHttp.h"

#include "storage/PostgresStorage.h"
#include "storage/SqliteStorage.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <pqxx/pqxx>
#include <unistd.h>

namespace prismara::test
{

namespace
{

// Percent-encodes every byte but the unreserved characters: ASCII letters, digits and "-_.~".
std::string FormEncoded (const std::string& text)
{
    constexpr const char* hexDigits = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain)
        {
            encoded += c;
            continue;
        }
        // A plain char may be signed; as unsigned char a byte above 127 stays positive, so both
        // table indexes lie in 0 to 15. Byte 0xE9 gives 14 and 9, hence "%E9".
        const auto byte = static_cast<unsigned char> (c);
        encoded += '%';
        encoded += hexDigits[byte >> 4];
        encoded += hexDigits[byte & 15];
    }
    return encoded;
}

// Removes this process's temporary folder when the test program ends.
class TemporaryFolderCleanup : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // With an error_code the call reports failure instead of throwing, so a folder that cannot
        // be removed does not fail the run.
        std::error_code ignored;
        std::filesystem::remove_all (TestRoot(), ignored);
    }
};

// The variable is there for its initialiser, which registers the environment before main runs the
// tests. googletest takes ownership of the object, so it must not be deleted here.
const auto* const cleanup = ::testing::AddGlobalTestEnvironment (new TemporaryFolderCleanup);

} // namespace

std::string FormBody (const Fields& fields)
{
    std::string body;
    for (const auto& [name, value] : fields)
    {
        // The body is empty only before the first field, since each field adds at least "=".
        // Fields a="1 2" and b="" give "a=1%202&b=".
        if (! body.empty())
            body += '&';
        body += FormEncoded (name) + "=" + FormEncoded (value);
    }
    return body;
}

std::string Fetched::header (const std::string& name) const
{
    // httplib's header map compares names without regard to case. An absent field reads the same
    // as one with an empty value.
    const auto found = headers.find (name);
    return found == headers.end() ? "" : found->second;
}

std::filesystem::path TestRoot()
{
    // The process id keeps test programs that run at the same time out of each other's folders.
    return std::filesystem::temp_directory_path() / ("prismara-server-tests-" + std::to_string (getpid()));
}

std::string TestPostgresUrl()
{
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const char* url = std::getenv ("PRISMARA_TEST_POSTGRES_URL");
    return url ? url : "";
}

std::unique_ptr<Storage> FreshStorage (const std::string& backend, const std::string& dataDirectory)
{
    if (backend == "postgres")
    {
        // Wipes the whole public schema, so the URL must name a database whose contents may be
        // lost. The nontransaction lets the statements take effect without a commit, before
        // PostgresStorage connects.
        pqxx::connection connection (TestPostgresUrl());
        pqxx::nontransaction reset (connection);
        reset.exec ("DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;");
        return std::make_unique<PostgresStorage> (TestPostgresUrl(), 8);
    }
    // Must come before the storage opens its files there. A directory that does not exist yet is
    // no error.
    std::filesystem::remove_all (dataDirectory);
    return std::make_unique<SqliteStorage> (dataDirectory);
}

TestServer::TestServer (const std::string& backend, const std::string& dataDirectory, GameSettings settings)
    : storage (FreshStorage (backend, dataDirectory))
{
    // The game, gallery and leaderboard all work on the one storage, which the class declares
    // before them so that it is destroyed after them.
    game = std::make_unique<GameService> (*storage, hasher, std::move (settings));
    game->start();
    gallery = std::make_unique<Gallery> (storage->tris());
    leaderboard = std::make_unique<Leaderboard> (storage->scores());
    HttpSettings httpSettings;
    httpSettings.workers = 32;
    httpSettings.logRequests = false;
    // The password lane's own share per network is tested on its own; here a burst of
    // log-ins from one address reaches the game's throttle.
    httpSettings.strangersLane.perNetwork = 64;
    httpSettings.recognisedLane.perNetwork = 64;
    GameScripts::addTo (routes, *game, errors);
    // Built anew for every request, so a test sees each change at once.
    GalleryRoutes::addTo (routes, *gallery, *leaderboard, errors, std::chrono::milliseconds (0));
    http = std::make_unique<HttpServer> (routes, httpSettings, errors);
    // Port 0 lets the system pick a free port, and bind returns the one it picked. Binding before
    // the thread starts means boundPort is set once the constructor returns.
    boundPort = http->bind ("127.0.0.1", 0);
    serving = std::thread ([this] { http->run(); });
}

TestServer::~TestServer()
{
    // run() uses the members of this object, so it has to end before they are destroyed.
    // Destroying a std::thread that is still joinable would end the program.
    http->stop();
    serving.join();
}

GameSettings TestServer::defaultSettings()
{
    GameSettings settings;
    settings.guestPassword = "417";
    settings.versionMessage = "Please update";
    settings.versionLink = "https://example.org/download";
    // Every test's players come from this machine.
    settings.limits.accountsPerAddress = 1000;
    // High enough that ordinary tests stay below them; a test of one limit lowers it in its own
    // copy of these settings.
    settings.limits.uploadsPerPlayer = 1000000;
    settings.limits.answersPerPlayerAndTri = 1000000;
    settings.limits.answersPerNetworkAndTri = 1000000;
    return settings;
}

Reply TestServer::post (const std::string& script, const Fields& fields)
{
    return postRaw (script, FormBody (fields));
}

Reply TestServer::postRaw (const std::string& script, const std::string& body)
{
    httplib::Client client ("127.0.0.1", boundPort);
    client.set_read_timeout (20, 0);
    const auto result = client.Post (("/" + script).c_str(), body, "application/x-www-form-urlencoded");
    // Without any HTTP reply the status is 0 and the body holds the error, so a test's comparison
    // fails with a readable text.
    if (! result)
        return { 0, "no reply: " + httplib::to_string (result.error()) };
    return { result->status, result->body };
}

Fetched TestServer::get (const std::string& path)
{
    httplib::Client client ("127.0.0.1", boundPort);
    client.set_read_timeout (20, 0);
    const auto result = client.Get (("/" + path).c_str());
    if (! result)
        return { 0, {}, "no reply: " + httplib::to_string (result.error()) };
    return { result->status, result->headers, result->body };
}

Reply TestServer::postFrom (const std::string& sourceAddress, const std::string& script, const Fields& fields)
{
    const auto response = RawHttp::postFrom (boundPort, sourceAddress, script, FormBody (fields));
    return { RawHttp::status (response), RawHttp::body (response) };
}

} // namespace prismara::test
