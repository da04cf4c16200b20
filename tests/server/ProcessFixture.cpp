/*
 * Gives each test a fresh storage and, once the test calls start, a server process working on it;
 * post needs that call first, as the server pointer is null until then.
 */
#include "ProcessFixture.h"

#include "RawHttp.h"

namespace prismara::test
{

void ProcessFixture::SetUp()
{
    BackendTest::SetUp();
    if (IsSkipped())
        return;
    freshStorage(); // an empty database with its schema
}

void ProcessFixture::TearDown()
{
    // Ends the server before the base class tears down, while the storage it was started on is
    // still in place.
    server.reset();
    BackendTest::TearDown();
}

void ProcessFixture::start (const std::vector<std::string>& options, ServerProcess::Logging logging)
{
    auto arguments = storageArguments();
    arguments.insert (arguments.end(), options.begin(), options.end());
    server = std::make_unique<ServerProcess> (arguments, logging);
}

Reply ProcessFixture::post (const std::string& script, const Fields& fields) const
{
    const auto response = RawHttp::postFrom (server->port(), "127.0.0.1", script, FormBody (fields));
    return { RawHttp::status (response), RawHttp::body (response) };
}

} // namespace prismara::test
