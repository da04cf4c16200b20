// SIGTERM stops the server gracefully: a request under way is finished and answered.
#include "ServerProcess.h"
#include "TestServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace prismara::test
{
namespace
{

int ConnectTo (int port)
{
    const int socket = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons (static_cast<uint16_t> (port));
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    if (::connect (socket, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0)
    {
        ::close (socket);
        return -1;
    }
    return socket;
}

void SendText (int socket, const std::string& text)
{
    ASSERT_EQ (::send (socket, text.data(), text.size(), 0), static_cast<ssize_t> (text.size()));
}

std::string ReceiveAll (int socket)
{
    std::string received;
    char buffer[4096];
    for (ssize_t got; (got = ::recv (socket, buffer, sizeof buffer, 0)) > 0;)
        received.append (buffer, static_cast<std::size_t> (got));
    return received;
}

TEST (ShutdownTest, SigtermFinishesTheRequestUnderWay)
{
    const auto dataDirectory = TestRoot() / "shutdown";
    std::filesystem::remove_all (dataDirectory);
    ServerProcess server ({ "--data", dataDirectory.string() });

    const std::string body = "username=late&password=secret99";
    const int client = ConnectTo (server.port());
    ASSERT_GE (client, 0);
    // With "Expect: 100-continue" the server confirms that a worker is handling the request
    // before the body is sent, so the request is surely under way when the signal comes.
    SendText (client, "POST /CreateUser.php HTTP/1.1\r\nHost: test\r\nConnection: close\r\n"
                      "Expect: 100-continue\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: " +
                          std::to_string (body.size()) + "\r\n\r\n");
    std::string interim;
    char c;
    while (interim.find ("\r\n\r\n") == std::string::npos && ::recv (client, &c, 1, 0) == 1)
        interim += c;
    ASSERT_EQ (interim.substr (0, 12), "HTTP/1.1 100");

    server.kill (SIGTERM);
    // Once new connections are refused the server is shutting down; the request above is
    // still waiting for its body.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    for (int probe; (probe = ConnectTo (server.port())) >= 0;)
    {
        ::close (probe);
        ASSERT_LT (std::chrono::steady_clock::now(), deadline) << "the server kept accepting connections";
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    SendText (client, body);
    const auto reply = ReceiveAll (client);
    ::close (client);

    EXPECT_EQ (reply.substr (0, 12), "HTTP/1.1 200");
    EXPECT_EQ (reply.substr (reply.size() - 8), "\r\nsucces");
    const int status = server.wait();
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    std::filesystem::remove_all (dataDirectory);
}

} // namespace
} // namespace prismara::test
