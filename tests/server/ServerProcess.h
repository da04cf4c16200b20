#pragma once

#include <cstdio>
#include <string>
#include <thread>
#include <sys/types.h>
#include <vector>

namespace prismara::test
{

// The real prismara-server binary run as a child process on a free loopback port.
class ServerProcess
{
public:
    // quiet: no request log, and what the server writes after its first line is dropped.
    // captured: the request log is on, and all the server writes is kept for output().
    // stalled: as captured, but nothing is read from the server's output (whose pipe soon
    // fills) until readOutput() is called.
    enum class Logging
    {
        quiet,
        captured,
        stalled
    };

    explicit ServerProcess (const std::vector<std::string>& arguments, Logging logging = Logging::quiet);
    // Stops the server with SIGTERM if it still runs.
    ~ServerProcess();
    ServerProcess (const ServerProcess&) = delete;
    ServerProcess& operator= (const ServerProcess&) = delete;

    int port() const { return boundPort; }
    // The port of GET /metrics, when started with --metrics; 0 otherwise.
    int metricsPort() const { return boundMetricsPort; }
    void kill (int signal);
    // Waits for the process to end, killing it if it does not end in time; returns its wait
    // status.
    int wait();
    // With stalled logging: from now on the server's output is read.
    void readOutput();
    // With captured logging: what the server wrote to standard output and error after
    // its first line. Call once it has ended.
    std::string output();

private:
    pid_t pid = -1;
    int boundPort = 0;
    int boundMetricsPort = 0;
    std::FILE* outputStream = nullptr;
    std::string captured;
    std::thread capturing;
};

} // namespace prismara::test
