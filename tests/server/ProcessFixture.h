#pragma once

#include "BackendTest.h"
#include "ServerProcess.h"
#include "TestServer.h"

#include <memory>
#include <string>
#include <vector>

namespace prismara::test
{

// Runs each test against the real server binary on the backend named by the test
// parameter, on a fresh storage, as an operator would run it.
class ProcessFixture : public BackendTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the server on the storage with these options besides.
    void start (const std::vector<std::string>& options = {},
                ServerProcess::Logging logging = ServerProcess::Logging::quiet);
    // A form POST of the script on a connection the server closes once it has answered.
    Reply post (const std::string& script, const Fields& fields) const;

    std::unique_ptr<ServerProcess> server;
};

} // namespace prismara::test
