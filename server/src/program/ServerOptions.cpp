/*
 * Turns the command line into a filled ServerOptions. Defaults come first, then the PostgreSQL URL
 * from the environment, then the arguments from left to right, so a later source or a repeated
 * option replaces an earlier value. Rules that involve several options are checked once the loop
 * is done, which makes them independent of the order on the command line. Bad input leaves as
 * std::invalid_argument, and usage holds the matching help text.
 */
#include "program/ServerOptions.h"

#include "ServerConfig.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace prismara
{

namespace
{

// Both bounds are inclusive. std::stoi reports how many characters it read, and comparing that
// with the text's size refuses trailing characters: for "80x" it reads 2 of 3. It also skips
// leading white space and takes a sign, so "+80" passes as 80.
int ParseNumber (const std::string& option, const std::string& text, int min, int max)
{
    std::size_t used = 0;
    int value = 0;
    try
    {
        value = std::stoi (text, &used);
    }
    catch (const std::exception&)
    {
        // Text without a number and numbers too large for an int both end here, where 0 cannot
        // equal the size of a text that has characters. For empty text 0 does equal the size, so
        // the condition below tests for that separately.
        used = 0;
    }
    if (used != text.size() || text.empty() || value < min || value > max)
        throw std::invalid_argument (option + " needs a whole number from " + std::to_string (min) + " to " +
                                     std::to_string (max));
    return value;
}

// HOST:PORT, with an IPv6 address in brackets ("[::1]:9100").
std::pair<std::string, int> ParseAddress (const std::string& option, const std::string& text)
{
    // Searching from the end keeps the colons of an IPv6 address in the host: "[::1]:9100" splits
    // at index 5 into "[::1]" and "9100". A colon at index 0 would leave the host empty, which
    // ServerOptions uses to mean that no metrics are served, so it is refused.
    const auto colon = text.rfind (':');
    if (colon == std::string::npos || colon == 0)
        throw std::invalid_argument (option + " needs ADDRESS:PORT, e.g. 127.0.0.1:9100");
    auto host = text.substr (0, colon);
    // The brackets only separate the address from the port, so "[::1]" is returned as "::1". The
    // size test leaves "[]" as it is instead of turning it into an empty host.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr (1, host.size() - 2);
    // A missing port, as in "localhost:", reaches ParseNumber as empty text and is refused there.
    // The changed option name makes the message speak of the port and not of the whole value.
    return { host, ParseNumber (option + "'s port", text.substr (colon + 1), 0, 65535) };
}

} // namespace

// Reads options only: a bare word matches no branch and ends in an exception, so words of a
// command must be taken off before this is called. It prints nothing and does not act on the
// result. The options are returned only when the loop and the checks after it have passed.
ServerOptions ServerOptions::parse (int argc, const char* const argv[])
{
    ServerOptions options;
    options.game.guestPassword = PRISMARA_DEFAULT_GUEST_PASSWORD;
    options.game.clientVersion = PRISMARA_CLIENT_VERSION;
    options.game.versionMessage = "A new version of Prismara is available, please update.";
    // Read before the arguments so that --postgres can replace it. It does not set postgresGiven,
    // so --data on the command line is accepted while the variable is set, and the result then
    // carries both a data directory and a URL.
    if (const char* url = std::getenv ("PRISMARA_POSTGRES_URL"))
        options.postgresUrl = url;

    // These record what was typed, which the fields cannot tell: dataDirectory holds "data" even
    // without --data, and postgresUrl may have come from the environment.
    bool dataGiven = false;
    bool postgresGiven = false;
    bool wideTrustMeant = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h")
        {
            // Reading goes on after the help option, so a mistake elsewhere on the command line
            // still throws.
            options.showHelp = true;
            continue;
        }
        if (option == "--trust-proxy-anywhere")
        {
            // Only noted here and used after the loop, so it may stand before or after
            // --trust-proxy.
            wideTrustMeant = true;
            continue;
        }
        if (option == "--trust-proxy")
        {
            // Alone it names a proxy on this machine; a list may follow.
            const bool listFollows = i + 1 < argc && argv[i + 1][0] != '-';
            // The next argument counts as the list unless it starts with a dash, and ++i then
            // steps over it so that the loop does not read it as an option. "--trust-proxy
            // --quiet" therefore trusts loopback and leaves --quiet for the next round. A second
            // --trust-proxy replaces the first list and does not add to it.
            options.http.trustedProxies = listFollows ? TrustedProxies::parse (argv[++i]) : TrustedProxies::loopback();
            continue;
        }
        if (option == "--quiet")
        {
            options.http.logRequests = false;
            continue;
        }
        // From here on an option takes a value, so options without one have to be handled above
        // this line. As the last argument, a misspelt option and a known one lacking its value
        // look alike here, hence the message that names both cases.
        if (i + 1 >= argc)
            throw std::invalid_argument ("unknown option or missing value: " + option);
        // The value is taken as it stands, even with a leading dash, so a guest password may begin
        // with one. The ++i keeps the loop from reading it as an option.
        const std::string value = argv[++i];
        // The chain compares whole names, so abbreviations are not accepted. Numbers go through
        // ParseNumber with the range of their option: --max-body ends at 16 << 20, which is
        // 16777216 bytes or 16 MiB. A new option needs a branch here and a line in usage.
        if (option == "--host")
            options.host = value;
        else if (option == "--port")
            options.port = ParseNumber (option, value, 0, 65535);
        else if (option == "--base-path")
            options.basePath = value;
        else if (option == "--metrics")
            std::tie (options.metricsHost, options.metricsPort) = ParseAddress (option, value);
        else if (option == "--data")
        {
            // The flag is set next to the value because the check after the loop refuses --data
            // together with --postgres even when the directory given equals the default.
            options.dataDirectory = value;
            dataGiven = true;
        }
        else if (option == "--wal-limit")
            options.sqliteLogMegabytes = ParseNumber (option, value, 1, 4096);
        else if (option == "--postgres")
        {
            options.postgresUrl = value;
            postgresGiven = true;
        }
        else if (option == "--postgres-connections")
            options.postgresConnections = ParseNumber (option, value, 1, 1000);
        else if (option == "--guest-password")
            options.game.guestPassword = value;
        else if (option == "--client-version")
            options.game.clientVersion = value;
        else if (option == "--version-message")
            options.game.versionMessage = value;
        else if (option == "--version-link")
            options.game.versionLink = value;
        else if (option == "--threads")
            options.http.workers = ParseNumber (option, value, 1, 4096);
        else if (option == "--io-threads")
            options.http.ioThreads = ParseNumber (option, value, 1, 64);
        else if (option == "--max-body")
            options.http.maxBodyBytes = static_cast<std::size_t> (ParseNumber (option, value, 1024, 16 << 20));
        else if (option == "--timeout")
        {
            // One number sets three separate limits: --timeout 30 allows 30 seconds each for
            // headers, body and reply, not 30 for the whole exchange. The idle time between
            // requests has its own option.
            const std::chrono::seconds limit (ParseNumber (option, value, 1, 600));
            options.http.headerTime = options.http.bodyTime = options.http.writeTime = limit;
        }
        else if (option == "--keep-alive")
            options.http.keepAlive = std::chrono::seconds (ParseNumber (option, value, 0, 600));
        else if (option == "--connections-per-address")
            options.http.connectionsPerAddress = ParseNumber (option, value, 1, 1000000);
        else if (option == "--max-connections")
            options.http.maxConnections = ParseNumber (option, value, 1, 1000000);
        else if (option == "--concurrent-hashes")
            options.concurrentHashes = ParseNumber (option, value, 1, 64);
        else if (option == "--accounts-per-hour")
            options.game.limits.accountsPerAddress = ParseNumber (option, value, 1, 1000000);
        else if (option == "--uploads-per-hour")
            options.game.limits.uploadsPerPlayer = ParseNumber (option, value, 1, 1000000);
        else if (option == "--guest-logins-per-hour")
            options.game.limits.guestLogInsPerNetwork = ParseNumber (option, value, 1, 1000000);
        else if (option == "--answers-per-hour")
            options.game.limits.answersPerPlayerAndTri = ParseNumber (option, value, 1, 1000000000);
        else if (option == "--network-answers-per-hour")
            options.game.limits.answersPerNetworkAndTri = ParseNumber (option, value, 1, 1000000000);
        else if (option == "--password-hashing")
        {
            // The comparison is exact, so "Interactive" throws instead of silently choosing a
            // strength.
            if (value == "interactive")
                options.hashing = PasswordHasher::Strength::interactive;
            else if (value == "minimal")
                options.hashing = PasswordHasher::Strength::minimal;
            else
                throw std::invalid_argument ("--password-hashing is interactive or minimal");
        }
        else
            throw std::invalid_argument ("unknown option: " + option);
    }
    if (dataGiven && postgresGiven)
        throw std::invalid_argument ("--data (SQLite) and --postgres name two storages: give one of them");
    // Tests the list that is left after the loop, so a wide prefix in an earlier --trust-proxy
    // that a later one replaced does not count.
    if (options.http.trustedProxies.hasWidePrefix() && ! wideTrustMeant)
        throw std::invalid_argument ("--trust-proxy names a prefix wider than /8 (IPv4) or /32 (IPv6), with which "
                                     "clients could choose their own address; add --trust-proxy-anywhere if every "
                                     "address in it really is a proxy of yours");
    // Runs on the final values, so the built-in client version is held to the same rule as one
    // given as an option.
    if (options.game.versionMessage.find ('\n') != std::string::npos ||
        options.game.versionLink.find ('\n') != std::string::npos ||
        options.game.clientVersion.find ('\n') != std::string::npos)
        throw std::invalid_argument ("the version, its message and link must each be one line");
    return options;
}

std::string ServerOptions::usage()
{
    // The client version is joined in by the preprocessor, so PRISMARA_CLIENT_VERSION must be a
    // string literal. The other defaults are written out by hand: 8642 for the port, for example,
    // repeats the initial value in ServerOptions, and a change there has to be made here too.
    return "Usage: prismara-server [options]\n"
           "       prismara-server admin COMMAND [ARGUMENT] [options]   (admin without a command lists them)\n"
           "\n"
           "  --host ADDRESS              address to listen on (default 127.0.0.1)\n"
           "  --port N                    port to listen on (default 8642; 0 picks a free one)\n"
           "  --base-path PATH            path under which the scripts live (default /)\n"
           "  --metrics ADDRESS:PORT      serve GET /metrics for Prometheus there, apart from\n"
           "                              the game (default: not at all; port 0 picks a free one)\n"
           "  --data DIR                  folder of the SQLite database (default ./data)\n"
           "  --wal-limit MB              size past which SQLite's write-ahead log is written\n"
           "                              back and cut down (default 16)\n"
           "  --postgres URL              use this PostgreSQL database instead of SQLite (not\n"
           "                              together with --data)\n"
           "                              (or set PRISMARA_POSTGRES_URL, which hides a password\n"
           "                              from the process list)\n"
           "  --postgres-connections N    connections kept to PostgreSQL (default 16)\n"
           "  --guest-password TEXT       password of the guest account Anonymous (default: the\n"
           "                              one the client is built with)\n"
           "  --client-version TEXT       current client version (default " PRISMARA_CLIENT_VERSION ")\n"
           "  --version-message TEXT      shown by older clients\n"
           "  --version-link URL          opened by older clients' Go To Link button\n"
           "  --threads N                 worker threads that run requests once they have\n"
           "                              arrived whole (default 64)\n"
           "  --io-threads N              threads that accept connections and read requests\n"
           "                              (default 2)\n"
           "  --max-body BYTES            largest request body (default 262144)\n"
           "  --timeout SECONDS           a request's headers must arrive within SECONDS of its\n"
           "                              first byte and its body within SECONDS more, and a\n"
           "                              reply must be taken within SECONDS (default 10)\n"
           "  --keep-alive SECONDS        idle keep-alive time-out (default 5)\n"
           "  --connections-per-address N connections open at once from one client address;\n"
           "                              more are closed at once (default 64; a trusted proxy\n"
           "                              is not capped)\n"
           "  --max-connections N         connections open at once in all (default 10000)\n"
           "  --concurrent-hashes N       log-in password checks run at once, 64 MiB each\n"
           "                              (default 2); new accounts' hashes run one at a time\n"
           "                              beside them\n"
           "  --accounts-per-hour N       new accounts allowed per client address and hour\n"
           "                              (default 5)\n"
           "  --uploads-per-hour N        Tris one player may upload per hour (default 60)\n"
           "  --guest-logins-per-hour N   log-ins of the guest account per network (/24 or\n"
           "                              /64) and hour (default 60)\n"
           "  --answers-per-hour N        answers one player may send to one Tri per hour\n"
           "                              (default 20)\n"
           "  --network-answers-per-hour N  answers to one Tri per network (/24 or /64) and\n"
           "                              hour, all names together (default 100)\n"
           "  --password-hashing PRESET   interactive (default) or minimal (tests only)\n"
           "  --trust-proxy [LIST]        take the client address from X-Real-IP on connections\n"
           "                              from these proxies: addresses and prefixes, e.g.\n"
           "                              127.0.0.1,10.0.0.0/8 (alone: 127.0.0.1 and ::1)\n"
           "  --trust-proxy-anywhere      accept --trust-proxy prefixes wider than /8 or /32,\n"
           "                              such as 0.0.0.0/0 (refused without it)\n"
           "  --quiet                     no log line per request\n"
           "  --help                      this text\n";
}

} // namespace prismara
