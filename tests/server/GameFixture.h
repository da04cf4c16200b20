#pragma once

#include "BackendTest.h"
#include "TestServer.h"

#include <memory>
#include <string>

namespace prismara::test
{

// Runs each test against a fresh server on the backend named by the test parameter.
class GameFixture : public BackendTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    Reply post (const std::string& script, const Fields& fields) { return server->post (script, fields); }

    // Creates the account (which logs it in from this address) and logs it in on a device.
    void createAndLogIn (const std::string& name, const std::string& deviceId = "device-1");
    // A valid Tri with one triangle.
    static std::string smallTri();
    // Uploads smallTri() for the subject; returns the Tri id from the reply.
    long long upload (const std::string& name, long long subjectId);
    // The subject of a fresh GetSubject reply.
    std::pair<long long, std::string> subject();
    // The id of one of the shipped subjects: on a fresh database they are stored in the
    // order of the list, from 1.
    static long long shippedSubjectId (const std::string& word);
    // Runs SQL on the server's database beside it, as an operator would, and returns the first
    // column of its first row (-1 when it has none).
    std::int64_t runOnDatabase (const std::string& sql) const;

    std::unique_ptr<TestServer> server;
};

} // namespace prismara::test
