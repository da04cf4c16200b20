// Server processes on one PostgreSQL database enforce the limits of one process: requests
// spread over two of them are counted together.
#include "BackendTest.h"
#include "RawHttp.h"
#include "ServerProcess.h"
#include "TestServer.h"

#include <array>
#include <functional>
#include <memory>

namespace prismara::test
{
namespace
{

// Runs a table of limits against two servers that share one database and checks that the pair lets
// through as many requests as one server should. For each case startTwo launches both with the
// case's options, prepare creates the accounts and Tris it needs, and the attempt it returns is
// sent in turn to server 0 and server 1. The attempts follow one another, each waiting for its
// reply, and are tallied by status: 200 as allowed, 429 as refused.
class SharedLimitsTest : public BackendTest
{
protected:
    // Two servers on the fresh database, started with the options.
    void startTwo (const std::vector<std::string>& options)
    {
        freshStorage();
        auto arguments = storageArguments();
        arguments.insert (arguments.end(), options.begin(), options.end());
        for (auto& server : servers)
            server = std::make_unique<ServerProcess> (arguments);
    }

    Reply postVia (int server, const std::string& address, const std::string& script, const Fields& fields)
    {
        const auto response = RawHttp::postFrom (servers[server]->port(), address, script, FormBody (fields));
        return { RawHttp::status (response), RawHttp::body (response) };
    }

    void create (int server, const std::string& address, const std::string& name)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on with the failure
        // recorded.
        ASSERT_EQ (
            postVia (server, address, "CreateUser.php", { { "username", name }, { "password", "secret99" } }).body,
            "succes");
    }

    long long uploadVia (int server, const std::string& name)
    {
        // Each a Tri of its own, as the current client sends them.
        static int uploads = 0;
        const auto reply = postVia (server, "127.0.0.1", "UploadTri.php",
                                    { { "username", name },
                                      { "answer", "1" },
                                      { "data", "[1,[0.25,0.5,0.75,0.5,0.5,1,255,128,0]]" },
                                      { "uploadid", std::to_string (++uploads) } });
        // The Tri's number follows "succes\n", which is 7 characters long. Any status but 200
        // gives 0.
        return reply.status == 200 ? std::stoll (reply.body.substr (7)) : 0;
    }

    Reply guessVia (int server, const std::string& address, const std::string& name, long long tri)
    {
        return postVia (server, address, "TakeAGuess.php",
                        { { "username", name },
                          { "answer", "wrong" },
                          { "tri", std::to_string (tri) },
                          { "timespent", "5" },
                          { "hints", "0" },
                          { "tries", "0" } });
    }

    std::array<std::unique_ptr<ServerProcess>, 2> servers;
};

TEST_P (SharedLimitsTest, TwoProcessesAllowWhatOneAllows)
{
    struct Case
    {
        const char* limit;
        std::vector<std::string> options;
        int allowed;
        // Sets up what the attempts need; returns the attempt i, sent via server i % 2.
        std::function<std::function<int (int)>()> prepare;
    };
    const std::string outside = "127.0.0.1";
    const Case cases[] = {
        { "answers per player and Tri",
          { "--answers-per-hour", "4" },
          4,
          [&]
          {
              create (0, outside, "maker");
              const auto tri = uploadVia (0, "maker");
              create (1, outside, "amy");
              // The attempt outlives this lambda's locals, so it copies tri instead of referring
              // to it.
              return std::function<int (int)> ([=] (int i) { return guessVia (i % 2, outside, "amy", tri).status; });
          } },
        { "answers per network and Tri",
          { "--network-answers-per-hour", "5" },
          5,
          [&]
          {
              create (0, outside, "maker");
              const auto tri = uploadVia (0, "maker");
              for (int i = 0; i < 9; ++i)
                  create (i % 2, "127.0.0." + std::to_string (10 + i), "bot" + std::to_string (i));
              return std::function<int (int)> (
                  [=] (int i) {
                      return guessVia (i % 2, "127.0.0." + std::to_string (10 + i), "bot" + std::to_string (i), tri)
                          .status;
                  });
          } },
        { "uploads per player",
          { "--uploads-per-hour", "3" },
          3,
          [&]
          {
              // ServerProcess puts its own "--uploads-per-hour 1000000" earlier on the command
              // line, so this case relies on the later value, 3, taking effect.
              create (0, outside, "maker");
              return std::function<int (int)> ([=] (int i) { return uploadVia (i % 2, "maker") > 0 ? 200 : 429; });
          } },
        { "new accounts per address",
          { "--accounts-per-hour", "3" },
          3,
          [&]
          {
              // Nothing is created beforehand, as an account made from this address would use up
              // one of the 3. Each attempt has a new name, so none is refused as a duplicate.
              return std::function<int (int)> (
                  [=] (int i)
                  {
                      return postVia (i % 2, outside, "CreateUser.php",
                                      { { "username", "new" + std::to_string (i) }, { "password", "secret99" } })
                          .status;
                  });
          } },
        { "guest log-ins per network",
          { "--guest-logins-per-hour", "4" },
          4,
          [&]
          {
              return std::function<int (int)> (
                  [=] (int i)
                  {
                      return postVia (i % 2, "127.0.0." + std::to_string (30 + i), "LogIn.php",
                                      { { "username", "Anonymous" }, { "password", "417" }, { "deviceid", "d" } })
                          .status;
                  });
          } },
        // Five failures of a name from one address are free, then each must wait.
        { "failed log-ins per name and address",
          {},
          5,
          [&]
          {
              create (0, outside, "bob");
              return std::function<int (int)> (
                  [=] (int i)
                  {
                      const auto status =
                          postVia (i % 2, "127.0.0.2", "LogIn.php",
                                   { { "username", "bob" }, { "password", "wrong" }, { "deviceid", "d" } })
                              .status;
                      // A wrong password that is still checked answers 401, which counts as
                      // allowed here; 429 passes through unchanged.
                      return status == 401 ? 200 : status;
                  });
          } },
    };
    for (const auto& c : cases)
    {
        startTwo (c.options);
        const auto attempt = c.prepare();
        int allowed = 0;
        int refused = 0;
        // Four attempts past the limit, alternating between the servers. With 5 allowed there are
        // 9: server 0 gets 5 and server 1 gets 4, so servers counting separately would refuse
        // none.
        for (int i = 0; i < c.allowed + 4; ++i)
        {
            const auto status = attempt (i);
            allowed += status == 200;
            refused += status == 429;
        }
        // Both totals are checked because a status other than 200 or 429 is counted in neither,
        // and so shows up as a shortfall.
        EXPECT_EQ (allowed, c.allowed) << c.limit;
        EXPECT_EQ (refused, 4) << c.limit;
        // Destroying a ServerProcess stops it and waits for its end, so both are gone before the
        // next case calls freshStorage.
        for (auto& server : servers)
            server.reset();
    }
}

// Several processes share one database only on PostgreSQL; SQLite is one process's file.
INSTANTIATE_TEST_SUITE_P (Postgres, SharedLimitsTest, ::testing::Values (std::string ("postgres")));

} // namespace
} // namespace prismara::test
