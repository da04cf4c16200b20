// The server's metrics as a Prometheus server scrapes them: on an address of their own,
// read by Prometheus's own parser, counting what the test made happen.
#include "AdminProcess.h"
#include "BackendNames.h"
#include "ParsedMetrics.h"
#include "ProcessFixture.h"
#include "RawHttp.h"

#include <chrono>
#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

// The values the cause label can take in this test. They are read before a refusal happens as well
// as after.
const char* const causes[] = { "bad_input", "throttled", "unknown_name", "bad_password", "banned" };

std::string Get (int port, const std::string& path)
{
    // Connection: close asks the server to end the connection after the reply instead of keeping
    // it open for another request.
    return RawHttp::exchange (port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

class MetricsTest : public ProcessFixture
{
protected:
    // Checks the status and content type on the way, so a wrong reply is reported as such and not
    // only as metrics that are absent.
    ParsedMetrics scrape() const
    {
        const auto response = Get (server->metricsPort(), "/metrics");
        EXPECT_EQ (RawHttp::status (response), 200);
        EXPECT_NE (response.find ("\r\nContent-Type: text/plain; version=0.0.4"), std::string::npos) << response;
        return ParsedMetrics::parse (RawHttp::body (response));
    }

    // A request is counted once its reply is written, which the client may see first, so
    // this scrapes again until all the requests made are counted.
    ParsedMetrics scrapeOnceCounted (double requests) const
    {
        // The deadline keeps a lost count from hanging the test. When it passes, the last scrape
        // is returned and the caller's own comparisons show which number is short.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        auto metrics = scrape();
        // The sum runs over the routes and statuses, so the caller needs only the number of
        // requests it made.
        while (metrics.sum ("prismara_requests_total") < requests && std::chrono::steady_clock::now() < giveUp)
            metrics = scrape();
        return metrics;
    }

    // The device has a default because most callers care only about the name and password; an
    // empty one makes the request bad input.
    Reply logIn (const std::string& name, const std::string& password, const std::string& deviceId = "device")
    {
        return post ("LogIn.php", { { "username", name }, { "password", password }, { "deviceid", deviceId } });
    }
};

TEST_P (MetricsTest, CountRequestsLogInRefusalsCommittedWritesAndLiveSessions)
{
    // Port 0 lets the system choose a free port, which metricsPort() then reports, so tests do not
    // collide on a fixed one.
    start ({ "--metrics", "127.0.0.1:0" });
    ASSERT_NE (server->metricsPort(), 0);
    // The first scrape is the baseline for the commit numbers. Scrapes are not counted as
    // requests, or the exact total of 18 further down would depend on how often the test had to
    // scrape.
    const auto before = scrape();
    EXPECT_EQ (before.sum ("prismara_requests_total"), 0);
    for (const auto* cause : causes)
        EXPECT_EQ (before.value ("prismara_login_refusals_total", { { "cause", cause } }), 0) << cause;

    // Each account is two writes (the account, its session), each log-in, upload and
    // answer one; refusals write nothing, but for a banned name's log-in, which reads the ban
    // in the session's own transaction.
    for (const auto* name : { "amy", "bob", "cheat" })
        ASSERT_EQ (post ("CreateUser.php", { { "username", name }, { "password", "secret99" } }).body, "succes");
    // The ban is written by a separate admin process on the same storage, so it is not among the
    // writes this server counts.
    auto banArguments = std::vector<std::string>{ "ban", "cheat" };
    const auto storage = storageArguments();
    banArguments.insert (banArguments.end(), storage.begin(), storage.end());
    ASSERT_EQ (AdminProcess::run (banArguments).exitStatus, 0);
    EXPECT_EQ (logIn ("amy", "secret99").status, 200);
    // The log-in just before succeeded, so amy starts with no failures here: five wrong passwords
    // are answered with 401 and the sixth try is held back with 429 before it can count as a bad
    // password.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (logIn ("amy", "wrong").status, 401);
    EXPECT_EQ (logIn ("amy", "wrong").status, 429);
    EXPECT_EQ (logIn ("nobody", "secret99").status, 401);
    // The password is right and only the device is empty, so this is counted as bad_input and not
    // as a bad password.
    EXPECT_EQ (logIn ("bob", "secret99", "").status, 400);
    EXPECT_EQ (logIn ("cheat", "secret99").status, 403);
    const auto subject = post ("GetSubject.php", {}).body;
    // The reply starts with succes and a line break, 7 characters, and the id runs up to the first
    // comma. In a reply whose id is 12 the comma is at position 9, so 9 - 7 = 2 characters are
    // taken.
    const auto subjectId = subject.substr (7, subject.find (',', 7) - 7);
    const auto uploaded = post (
        "UploadTri.php",
        { { "username", "amy" }, { "answer", subjectId }, { "data", "[1,[0.25,0.5,0.75,0.5,0.5,1,255,128,0]]" } });
    ASSERT_EQ (uploaded.status, 200) << uploaded.body;
    EXPECT_EQ (post ("TakeAGuess.php", { { "username", "bob" },
                                         { "answer", "surely not" },
                                         { "tri", uploaded.body.substr (7) },
                                         { "timespent", "5" },
                                         { "hints", "0" },
                                         { "tries", "0" } })
                   .body,
               "succes\n0");
    EXPECT_EQ (post ("NoSuchScript.php", {}).status, 404);
    EXPECT_EQ (RawHttp::status (Get (server->port(), "/metrics")), 404);
    // Three accounts make 6 writes; amy's log-in, cheat's refused log-in, the upload and the
    // answer add one each, 10 in total.
    const int writes = 3 * 2 + 1 + 1 + 1 + 1;

    // The requests are 3 accounts, 10 log-ins, the subject, the upload, the answer and 2 unknown
    // paths, which makes 18. Adding a request above means changing this number too.
    const auto after = scrapeOnceCounted (18);
    // The six log-ins with 401 are amy's five wrong passwords and the unknown name. The two 404s
    // share one label although their paths differ.
    const std::pair<Fields, double> requests[] = {
        { { { "route", "CreateUser.php" }, { "status", "200" } }, 3 },
        { { { "route", "LogIn.php" }, { "status", "200" } }, 1 },
        { { { "route", "LogIn.php" }, { "status", "401" } }, 6 },
        { { { "route", "LogIn.php" }, { "status", "429" } }, 1 },
        { { { "route", "LogIn.php" }, { "status", "400" } }, 1 },
        { { { "route", "LogIn.php" }, { "status", "403" } }, 1 },
        { { { "route", "GetSubject.php" }, { "status", "200" } }, 1 },
        { { { "route", "UploadTri.php" }, { "status", "200" } }, 1 },
        { { { "route", "TakeAGuess.php" }, { "status", "200" } }, 1 },
        // Labelled by route, never by the path asked for.
        { { { "route", "(none)" }, { "status", "404" } }, 2 },
    };
    for (const auto& [labels, count] : requests)
        EXPECT_EQ (after.value ("prismara_requests_total", labels), count) << FormBody (labels);
    // The exact total shows that no request was counted under a label not listed above.
    EXPECT_EQ (after.sum ("prismara_requests_total"), 18);
    // The parser knows a counter's family by its name without the ending _total.
    EXPECT_EQ (after.type ("prismara_requests"), "counter");

    EXPECT_EQ (after.type ("prismara_request_duration_seconds"), "histogram");
    for (const auto* route :
         { "CreateUser.php", "LogIn.php", "GetSubject.php", "UploadTri.php", "TakeAGuess.php", "(none)" })
    {
        const Fields labels{ { "route", route } };
        // The number of timed requests must equal the number counted, over the statuses a route
        // returned: for LogIn.php that is 1 + 6 + 1 + 1 + 1 = 10.
        const auto count = after.value ("prismara_request_duration_seconds_count", labels);
        EXPECT_EQ (count, after.sum ("prismara_requests_total", labels)) << route;
        EXPECT_EQ (after.value ("prismara_request_duration_seconds_bucket", { { "route", route }, { "le", "+Inf" } }),
                   count)
            << route;
        // A sum that is absent becomes 0 here and so fails the comparison.
        EXPECT_GT (after.value ("prismara_request_duration_seconds_sum", labels).value_or (0), 0) << route;
        // Cumulative: no bucket holds fewer than the one below it.
        double below = 0;
        for (const auto* bound : { "0.0005", "0.001", "0.0025", "0.005", "0.01", "0.025", "0.05", "0.1", "0.25", "0.5",
                                   "1", "2.5", "5", "10", "+Inf" })
        {
            const auto bucket =
                after.value ("prismara_request_duration_seconds_bucket", { { "route", route }, { "le", bound } });
            // The bucket is dereferenced next, so the test has to stop here when a bound is
            // absent.
            ASSERT_TRUE (bucket) << route << " " << bound;
            EXPECT_GE (*bucket, below) << route << " " << bound;
            below = *bucket;
        }
    }

    // The causes add up to 9, the same as the LogIn.php requests above that did not end in 200.
    // Only the cause tells the unknown name from the five bad passwords, as both are answered with
    // 401.
    const std::pair<const char*, double> refusals[] = {
        { "bad_password", 5 }, { "throttled", 1 }, { "unknown_name", 1 }, { "bad_input", 1 }, { "banned", 1 },
    };
    for (const auto& [cause, count] : refusals)
        EXPECT_EQ (after.value ("prismara_login_refusals_total", { { "cause", cause } }), count) << cause;
    EXPECT_EQ (after.type ("prismara_login_refusals"), "counter");

    // The server's own start wrote before the first scrape; the rest came from the requests.
    EXPECT_EQ (after.type ("prismara_commit_batch_writes"), "histogram");
    // The histogram observes the size of each commit, so its sum is the number of writes and its
    // count the number of commits.
    const auto committed =
        *after.value ("prismara_commit_batch_writes_sum") - *before.value ("prismara_commit_batch_writes_sum");
    const auto commits =
        *after.value ("prismara_commit_batch_writes_count") - *before.value ("prismara_commit_batch_writes_count");
    EXPECT_EQ (committed, writes);
    // Writes that arrive together may share a commit, so the number of commits is only known to
    // lie between 1 and 10.
    EXPECT_GE (commits, 1);
    EXPECT_LE (commits, writes);
    EXPECT_EQ (after.value ("prismara_commit_batch_writes_bucket", { { "le", "+Inf" } }),
               after.value ("prismara_commit_batch_writes_count"));

    // amy's log-in replaced her first session, bob keeps his, the ban ended cheat's.
    EXPECT_EQ (after.type ("prismara_live_sessions"), "gauge");
    EXPECT_EQ (after.value ("prismara_live_sessions"), 2);
}

// Both listeners are asked for the other's paths, so a handler registered on the wrong one shows
// up.
TEST_P (MetricsTest, TheMetricsAddressServesOnlyMetricsAndTheGameAddressNone)
{
    start ({ "--metrics", "127.0.0.1:0" });
    ASSERT_NE (server->metricsPort(), 0);
    // The same request succeeds on the game port first, so the 404 on the metrics port is about
    // the address and not about the script.
    const auto version = RawHttp::postFrom (server->port(), "127.0.0.1", "VersionCheck.php", "");
    EXPECT_EQ (RawHttp::status (version), 200);
    EXPECT_EQ (RawHttp::status (RawHttp::postFrom (server->metricsPort(), "127.0.0.1", "VersionCheck.php", "")), 404);
    EXPECT_EQ (RawHttp::status (Get (server->metricsPort(), "/VersionCheck.php")), 404);
    // The path exists on this port but takes no POST, hence 405 where an unknown path gets 404.
    EXPECT_EQ (RawHttp::status (RawHttp::postFrom (server->metricsPort(), "127.0.0.1", "metrics", "")), 405);
    EXPECT_EQ (RawHttp::status (Get (server->port(), "/metrics")), 404);
    EXPECT_EQ (RawHttp::status (Get (server->metricsPort(), "/metrics")), 200);
}

TEST_P (MetricsTest, WithoutTheOptionThereAreNoMetrics)
{
    start();
    // A port of 0 stands for no metrics listener.
    EXPECT_EQ (server->metricsPort(), 0);
    EXPECT_EQ (RawHttp::status (Get (server->port(), "/metrics")), 404);
}

PRISMARA_ON_BOTH_BACKENDS (MetricsTest);

} // namespace
} // namespace prismara::test
