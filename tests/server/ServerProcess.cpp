#include "ServerProcess.h"

#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace prismara::test
{

namespace
{

// How long a server may take to end once it has been told to.
constexpr auto exitPatience = std::chrono::seconds (30);

} // namespace

ServerProcess::ServerProcess (const std::vector<std::string>& serverArguments, Logging logging)
{
    std::vector<std::string> arguments = { PRISMARA_SERVER_BINARY, "--port", "0", "--password-hashing", "minimal",
                                           "--uploads-per-hour",   "1000000" };
    if (logging == Logging::quiet)
        arguments.push_back ("--quiet");
    arguments.insert (arguments.end(), serverArguments.begin(), serverArguments.end());
    int output[2];
    if (pipe (output) != 0)
        throw std::runtime_error ("pipe failed");
    pid = fork();
    if (pid == 0)
    {
        dup2 (output[1], STDOUT_FILENO);
        if (logging != Logging::quiet)
            dup2 (output[1], STDERR_FILENO);
        close (output[0]);
        close (output[1]);
        BecomeProgram (arguments);
    }
    close (output[1]);
    // The first line names the port: "prismara-server listening on HOST:PORT (...)", and
    // with --metrics goes on with ", metrics on 127.0.0.1:PORT".
    FILE* stream = fdopen (output[0], "r");
    char line[512] = {};
    const bool gotLine = std::fgets (line, sizeof line, stream) != nullptr;
    outputStream = stream;
    if (logging == Logging::captured)
        readOutput();
    else if (logging == Logging::quiet)
        std::fclose (std::exchange (outputStream, nullptr));
    // The host may be IPv6 (":::PORT"): the port follows the last colon before " (".
    const std::string first = line;
    const std::string prefix = "prismara-server listening on ";
    const auto hostEnd = first.find (" (");
    const auto colon = hostEnd == std::string::npos ? std::string::npos : first.rfind (':', hostEnd);
    if (gotLine && first.compare (0, prefix.size(), prefix) == 0 && colon != std::string::npos)
        boundPort = std::atoi (first.c_str() + colon + 1);
    if (boundPort <= 0)
    {
        kill (SIGKILL);
        wait();
        if (capturing.joinable())
            capturing.join();
        if (outputStream != nullptr)
            std::fclose (outputStream);
        throw std::runtime_error ("the server did not start: " + std::string (line));
    }
    if (const char* metrics = std::strstr (line, ", metrics on "))
        boundMetricsPort = std::atoi (std::strrchr (metrics, ':') + 1);
}

void ServerProcess::readOutput()
{
    capturing = std::thread (
        [this, stream = std::exchange (outputStream, nullptr)]
        {
            char chunk[4096];
            for (std::size_t got; (got = std::fread (chunk, 1, sizeof chunk, stream)) > 0;)
                captured.append (chunk, got);
            std::fclose (stream);
        });
}

ServerProcess::~ServerProcess()
{
    if (pid > 0)
    {
        kill (SIGTERM);
        wait();
    }
    if (capturing.joinable())
        capturing.join();
    if (outputStream != nullptr)
        std::fclose (outputStream);
}

std::string ServerProcess::output()
{
    // The process has ended, so the pipe reaches its end.
    if (capturing.joinable())
        capturing.join();
    return captured;
}

void ServerProcess::kill (int signal)
{
    if (pid > 0)
        ::kill (pid, signal);
}

int ServerProcess::wait()
{
    int status = 0;
    if (pid <= 0)
        return status;
    // A server stuck on its way out (the fault some tests look for) fails the test that waits
    // for it instead of hanging the run: past the patience it is killed, and its status says so.
    const auto giveUpAt = std::chrono::steady_clock::now() + exitPatience;
    while (waitpid (pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() >= giveUpAt)
        {
            ::kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    pid = -1;
    return status;
}

} // namespace prismara::test
