#include "program/ServerOptions.h"
#include "admin/AdminCommands.h"
#include "game/Gallery.h"
#include "game/GameService.h"
#include "game/Leaderboard.h"
#include "game/PasswordHasher.h"
#include "routes/GalleryRoutes.h"
#include "routes/GameScripts.h"
#include "http/HttpServer.h"
#include "routes/MetricsPage.h"
#include "http/Routes.h"
#include "metrics/ServerMetrics.h"
#include "storage/PostgresStorage.h"
#include "storage/SqliteStorage.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

using namespace prismara;

namespace
{

std::unique_ptr<Storage> OpenStorage (const ServerOptions& options, CommitObserver observeCommits = {})
{
    if (! options.postgresUrl.empty())
        return std::make_unique<PostgresStorage> (options.postgresUrl, options.postgresConnections,
                                                  std::move (observeCommits));
    return std::make_unique<SqliteStorage> (options.dataDirectory,
                                            static_cast<std::uintmax_t> (options.sqliteLogMegabytes) << 20,
                                            std::move (observeCommits));
}

// How each layer reports to the metrics; empty hooks, which cost nothing, without them.
struct MetricsHooks
{
    CommitObserver commits;
    LoginRefusalListener loginRefusals;
    RequestObserver requests;
};

MetricsHooks HooksInto (ServerMetrics* metrics)
{
    if (metrics == nullptr)
        return {};
    return { [metrics] (std::size_t writes) { metrics->committed (writes); },
             [metrics] (LoginRefusal cause) { metrics->loginRefused (cause); },
             [metrics] (const std::string& route, int status, double seconds)
             { metrics->requestAnswered (route, status, seconds); } };
}

// A scraper or two, never the game's players.
HttpSettings MetricsSettings (HttpSettings settings)
{
    settings.workers = 2;
    settings.ioThreads = 1;
    settings.strangersLane.threads = 1;
    settings.recognisedLane.threads = 1;
    settings.trustedProxies = {};
    return settings;
}

// prismara-server admin COMMAND [ARGUMENT] [options]: the command's arguments come first,
// then the usual options (--data, --postgres, ...).
int RunAdmin (int argc, char* argv[])
{
    // Asking for help is never a mistake, wherever it stands on the line.
    for (int i = 2; i < argc; ++i)
        if (std::string (argv[i]) == "--help" || std::string (argv[i]) == "-h")
        {
            std::printf ("%s", AdminCommands::usage().c_str());
            return 0;
        }

    const auto count = argc > 2 ? AdminCommands::argumentCount (argv[2]) : std::nullopt;
    if (! count || argc < 3 + *count)
    {
        std::fprintf (stderr, "%s", AdminCommands::usage().c_str());
        return AdminCommands::usageError;
    }
    const std::vector<std::string> arguments (argv + 3, argv + 3 + *count);
    std::vector<const char*> optionArguments{ argv[0] };
    optionArguments.insert (optionArguments.end(), argv + 3 + *count, argv + argc);
    ServerOptions options;
    try
    {
        options = ServerOptions::parse (static_cast<int> (optionArguments.size()), optionArguments.data());
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "prismara-server admin: %s\n%s", error.what(), AdminCommands::usage().c_str());
        return AdminCommands::usageError;
    }
    try
    {
        auto storage = OpenStorage (options);
        PasswordHasher hasher (options.hashing, 1);
        GameService game (*storage, hasher, options.game);
        AdminCommands admin (*storage, game);
        return admin.run (argv[2], arguments, std::cin, std::cout, std::cerr);
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "prismara-server admin: %s\n", error.what());
        return 1;
    }
}

// Every open connection takes a descriptor, and the usual soft limit of 1024 is far below
// the connection cap: raise it as far as the system lets this process.
void RaiseDescriptorLimit (int connections)
{
    rlimit limit{};
    if (getrlimit (RLIMIT_NOFILE, &limit) != 0)
        return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit (RLIMIT_NOFILE, &limit);
    // Descriptors beyond connections: the database, its log, the listening socket, ...
    constexpr rlim_t reserve = 64;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < static_cast<rlim_t> (connections) + reserve)
        std::fprintf (stderr,
                      "prismara-server: this process may open %llu files, fewer than --max-connections %d needs;"
                      " connections past that wait in the listen queue\n",
                      static_cast<unsigned long long> (limit.rlim_cur), connections);
}

} // namespace

int main (int argc, char* argv[])
{
    if (argc > 1 && std::string (argv[1]) == "admin")
        return RunAdmin (argc, argv);

    ServerOptions options;
    try
    {
        options = ServerOptions::parse (argc, argv);
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "prismara-server: %s\n\n%s", error.what(), ServerOptions::usage().c_str());
        return 2;
    }
    if (options.showHelp)
    {
        std::printf ("%s", ServerOptions::usage().c_str());
        return 0;
    }

    // SIGTERM and SIGINT are taken by sigwait below; every thread started from here on
    // inherits the blocked mask, so no signal interrupts a request.
    sigset_t stopSignals;
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGTERM);
    sigaddset (&stopSignals, SIGINT);
    pthread_sigmask (SIG_BLOCK, &stopSignals, nullptr);
    std::signal (SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit (options.http.maxConnections);

    try
    {
        // Internal errors of every layer, each written once a minute at most.
        ErrorLog errors (stderr, std::chrono::minutes (1));
        // Declared before the storage: its writer thread reports to it until the storage is gone.
        const auto metrics = options.metricsHost.empty() ? nullptr : std::make_unique<ServerMetrics>();
        auto hooks = HooksInto (metrics.get());
        auto storage = OpenStorage (options, std::move (hooks.commits));
        PasswordHasher hasher (options.hashing, options.concurrentHashes);
        GameService game (*storage, hasher, options.game, std::move (hooks.loginRefusals));
        game.start();
        Gallery gallery (storage->tris());
        Leaderboard leaderboard (storage->scores());

        Routes routes (options.basePath);
        GameScripts::addTo (routes, game, errors);
        GalleryRoutes::addTo (routes, gallery, leaderboard, errors);
        HttpServer http (routes, options.http, errors, std::move (hooks.requests));
        const int port = http.bind (options.host, options.port);

        // The metrics have a listening address of their own, which players never reach.
        Routes metricsRoutes;
        std::optional<HttpServer> metricsHttp;
        std::string metricsPlace;
        if (metrics)
        {
            MetricsPage::addTo (metricsRoutes, *metrics, game);
            metricsHttp.emplace (metricsRoutes, MetricsSettings (options.http), errors);
            const int metricsPort = metricsHttp->bind (options.metricsHost, options.metricsPort);
            metricsPlace = ", metrics on " + options.metricsHost + ":" + std::to_string (metricsPort);
        }
        std::printf ("prismara-server listening on %s:%d (%s)%s\n", options.host.c_str(), port,
                     options.postgresUrl.empty() ? ("SQLite in " + options.dataDirectory).c_str() : "PostgreSQL",
                     metricsPlace.c_str());
        std::fflush (stdout);

        std::thread serving ([&] { http.run(); });
        std::thread servingMetrics;
        if (metricsHttp)
            servingMetrics = std::thread ([&] { metricsHttp->run(); });
        int signal = 0;
        sigwait (&stopSignals, &signal);
        std::printf ("prismara-server stopping: finishing requests under way\n");
        std::fflush (stdout);
        http.stop();
        serving.join();
        if (metricsHttp)
        {
            metricsHttp->stop();
            servingMetrics.join();
        }
        std::printf ("prismara-server stopped\n");
        return 0;
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "prismara-server: %s\n", error.what());
        return 1;
    }
}
