#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace prismara::test
{

// The real prismara-server binary run as a child process on a free loopback port.
class ServerProcess
{
public:
    explicit ServerProcess (const std::vector<std::string>& storageArguments);
    // Stops the server with SIGTERM if it still runs.
    ~ServerProcess();
    ServerProcess (const ServerProcess&) = delete;
    ServerProcess& operator= (const ServerProcess&) = delete;

    int port() const { return boundPort; }
    void kill (int signal);
    // Waits for the process to end; returns its wait status.
    int wait();

private:
    pid_t pid = -1;
    int boundPort = 0;
};

} // namespace prismara::test
