// Requests in a form the scripts do not take are refused with a 4xx and a sentence, and
// nothing about the server's insides leaves it.
#include "RawHttp.h"
#include "TestServer.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

// GoogleTest constructs the fixture anew for each test, so each one talks to a TestServer object
// of its own, over raw sockets where the exact bytes matter.
class RequestFormTest : public ::testing::Test
{
protected:
    // The result ends before the blank line, so its last field has no line end of its own. Without
    // a blank line, find gives npos and the whole response is returned.
    static std::string headerBlock (const std::string& response)
    {
        return response.substr (0, response.find ("\r\n\r\n"));
    }

    TestServer server{ "sqlite", (TestRoot() / "RequestFormTest").string() };
};

TEST_F (RequestFormTest, MultipartBodyIsRefusedWith415AndASentence)
{
    // A well-formed multipart body with a correct Content-Length, so that its type is the only
    // reason to refuse it.
    const std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"username\"\r\n\r\nalice\r\n--XyZ--\r\n";
    const auto response =
        RawHttp::exchange (server.port(), "POST /GetTriStats.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                          "Content-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: " +
                                              std::to_string (body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ (RawHttp::status (response), 415) << response;
    EXPECT_EQ (RawHttp::body (response), "Scripts on this server take URL-encoded form fields, not multipart bodies");
    // No header field may carry the details of an internal exception.
    EXPECT_EQ (headerBlock (response).find ("EXCEPTION"), std::string::npos) << response;
}

// Whatever a proxy in front made of such a request, the bytes after it must never be
// answered: the refusal closes the connection, even when more requests follow it.
TEST_F (RequestFormTest, RequestWhoseEndIsInDoubtIsRefusedWith400AndClosesTheConnection)
{
    // The body "username=abcd" is 13 bytes long. A reader that takes 13 finds a complete request
    // right after it, while one that takes 40 swallows the first 27 bytes of that request. The
    // other cases put the end in doubt through transfer codings that are combined, repeated or
    // unknown, a space before the colon, or a length not written in plain decimal digits (0x0d is
    // 13 in hexadecimal).
    const char* cases[] = {
        "Content-Length: 13\r\nContent-Length: 40\r\n",
        "Content-Length: 13, 40\r\n",
        "Content-Length: 13\r\nTransfer-Encoding: chunked\r\n",
        "Transfer-Encoding: chunked\r\nContent-Length: 13\r\n",
        "Transfer-Encoding: identity\r\n",
        "Transfer-Encoding: gzip\r\n",
        "Transfer-Encoding: xchunked\r\n",
        "Transfer-Encoding: chunked, identity\r\n",
        "Transfer-Encoding: identity, chunked\r\n",
        "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n",
        "Transfer-Encoding : chunked\r\n",
        "Content-Length: +13\r\n",
        "Content-Length: 0x0d\r\n",
    };
    // Goes out twice: directly behind the refused body, where the server may already have read it,
    // and again once the reply has begun, to catch a connection that is still being served.
    const std::string next = "POST /GetSubject.php HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
    for (const char* lengths : cases)
    {
        const auto response = RawHttp::exchange (server.port(),
                                                 std::string ("POST /GetSubject.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                              "Content-Type: application/x-www-form-urlencoded\r\n") +
                                                     lengths + "\r\nusername=abcd" + next,
                                                 "127.0.0.1", next);
        EXPECT_EQ (RawHttp::status (response), 400) << lengths << response;
        EXPECT_EQ (RawHttp::body (response), "The request could not be read") << lengths;
        // The search starts at 1 to pass over the status line of the refusal itself; another match
        // would be a reply to the bytes that followed.
        EXPECT_EQ (response.find ("HTTP/1.1", 1), std::string::npos) << lengths << response;
    }
}

// HEAD is answered as GET without the body; a known path asked with another method gets 405
// and the methods it takes. Either reply leaves the kept-alive connection ready for the next
// request, whose reply must follow right after the headers.
TEST_F (RequestFormTest, HeadAndWrongMethodsAreAnsweredWithoutBreakingTheConnection)
{
    // Fetched with GET first, because the HEAD reply must announce the length of this body.
    const auto page = server.get ("gallery");
    ASSERT_EQ (page.status, 200);
    struct Case
    {
        const char* requestLine;
        int status;
        const char* allow; // empty: no Allow field
        // The exact bytes expected between the headers and the next reply.
        std::string body;
    };
    const Case cases[] = {
        { "HEAD /gallery", 200, "", "" },
        { "HEAD /nowhere", 404, "", "" },
        { "HEAD /GetSubject.php", 405, "POST", "" },
        { "GET /GetSubject.php", 405, "POST", "This address only takes POST requests" },
        { "POST /gallery", 405, "GET, HEAD", "This address only takes GET, HEAD requests" },
        { "DELETE /tri/1.svg", 405, "GET, HEAD", "This address only takes GET, HEAD requests" },
    };
    // Asks the server to close, so that exchange returns after this reply instead of waiting for
    // its time limit.
    const std::string next =
        "POST /GetSubject.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    for (const auto& c : cases)
    {
        const auto response =
            RawHttp::exchange (server.port(), std::string (c.requestLine) +
                                                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n" + next);
        EXPECT_EQ (RawHttp::status (response), c.status) << c.requestLine << response;
        const auto header = headerBlock (response);
        const auto afterHeader = response.substr (header.size() + 4);
        // The following request always gets a 200, so its status line marks where the first reply
        // ends. A body wrongly sent for HEAD would show up before it.
        const auto nextReply = afterHeader.find ("HTTP/1.1 200 OK\r\n");
        ASSERT_NE (nextReply, std::string::npos) << c.requestLine << response;
        EXPECT_EQ (afterHeader.substr (0, nextReply), c.body) << c.requestLine;
        // The field is matched together with its line ends, so "GET" alone cannot pass for "GET,
        // HEAD". The line end added to the header below lets an Allow field in last place match
        // too.
        const std::string allowField = std::string ("\r\nAllow: ") + c.allow + "\r\n";
        EXPECT_EQ ((header + "\r\n").find (allowField) != std::string::npos, *c.allow != '\0')
            << c.requestLine << header;
        // The line end after the number keeps a length of 120 from matching 1200.
        if (c.status == 200)
            EXPECT_NE (header.find ("Content-Length: " + std::to_string (page.body.size()) + "\r\n"), std::string::npos)
                << header;
    }
}

// RFC 9112: an HTTP/1.1 request names its host exactly once; HTTP/1.0 has no such rule.
TEST_F (RequestFormTest, AnHttp11RequestWithoutOneHostIsRefusedWith400)
{
    // The last request needs no Connection field, as HTTP/1.0 closes by default. Its reply starts
    // with "HTTP/1.0", for which RawHttp::status would give 0, so whole status lines are compared
    // here.
    const std::pair<const char*, const char*> cases[] = {
        { "POST /GetSubject.php HTTP/1.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 400 " },
        { "POST /GetSubject.php HTTP/1.1\r\nHost: a\r\nHost: b\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
          "HTTP/1.1 400 " },
        { "GET /gallery HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 400 " },
        { "POST /GetSubject.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
          "HTTP/1.1 200 " },
        { "POST /GetSubject.php HTTP/1.0\r\nContent-Length: 0\r\n\r\n", "HTTP/1.0 200 " },
    };
    for (const auto& [request, statusLine] : cases)
        EXPECT_EQ (RawHttp::exchange (server.port(), request).rfind (statusLine, 0), 0u) << request;
}

// Each path has one spelling, so that a proxy's rule for a path sees every request served
// there: escaped spellings of known paths are not served as them.
TEST_F (RequestFormTest, APathIsServedOnlyUnderItsOwnSpelling)
{
    // %67 stands for g, %65 for e, %47 for G and %2E for the dot. %2567 becomes %67 when decoded
    // once and g when decoded twice, so it catches double decoding. A query after the path does
    // not change its spelling, hence the 200 for /leaderboard?x=1.
    const std::pair<const char*, int> cases[] = {
        { "GET /gallery", 200 },           { "GET /%67allery", 404 },         { "GET /gall%65ry", 404 },
        { "GET /%2567allery", 404 },       { "HEAD /%67allery", 404 },        { "POST /GetSubject.php", 200 },
        { "POST /%47etSubject.php", 404 }, { "POST /GetSubject%2Ephp", 404 }, { "GET /leaderboard?x=1", 200 },
    };
    for (const auto& [requestLine, status] : cases)
    {
        const auto response = RawHttp::exchange (
            server.port(), std::string (requestLine) +
                               " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        EXPECT_EQ (RawHttp::status (response), status) << requestLine;
    }
}

// A proxy in front that read the other length would have passed the rest on as body; it
// must not run as a request of its own, even when more bytes follow.
TEST_F (RequestFormTest, BytesAfterARefusedRequestAreNotTakenForARequest)
{
    // The form fields are exactly 33 bytes long, so this would be a complete, valid request if it
    // were read as one.
    const std::string smuggled = "POST /CreateUser.php HTTP/1.1\r\nHost: x\r\nContent-Length: 33\r\n\r\n"
                                 "username=smuggler&password=secret";
    // By the first length the body is empty and the smuggled text is the next request; by the
    // second, the whole text is the body.
    const auto response = RawHttp::exchange (server.port(),
                                             "POST /GetSubject.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n"
                                             "Content-Length: " +
                                                 std::to_string (smuggled.size()) + "\r\n\r\n" + smuggled,
                                             "127.0.0.1", "\r\n");
    EXPECT_EQ (RawHttp::status (response), 400) << response;
    EXPECT_EQ (response.find ("HTTP/1.1", 1), std::string::npos) << response;
    // The name must still be free: had the smuggled request run, smuggler would already exist with
    // another password.
    EXPECT_EQ (server.post ("CreateUser.php", { { "username", "smuggler" }, { "password", "other-password" } }).body,
               "succes");
}

TEST_F (RequestFormTest, ChunkedBodiesAreReadUpToTheSizeLimit)
{
    // Cuts the body into pieces of at most 4096 bytes, each preceded by its size in hexadecimal:
    // the 33 bytes of the first form below become one chunk headed "21", and a full piece is
    // headed "1000". The chunk of size 0 ends the body.
    const auto chunked = [] (const std::string& body)
    {
        std::string chunks;
        for (std::size_t at = 0; at < body.size(); at += 4096)
        {
            const auto piece = body.substr (at, 4096);
            char size[16];
            std::snprintf (size, sizeof size, "%zx\r\n", piece.size());
            chunks += size + piece + "\r\n";
        }
        return "POST /CreateUser.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n" +
               chunks + "0\r\n\r\n";
    };
    const auto accepted = RawHttp::exchange (server.port(), chunked ("username=chunky&password=secret99"));
    EXPECT_EQ (RawHttp::body (accepted), "succes") << accepted;
    // The form is 307220 bytes long: 307200 for the letters, 9 before them and 11 after. It
    // travels as 75 full chunks and one of 20 bytes, with no total announced, so the limit has to
    // be applied to the sum while reading.
    const auto refused =
        RawHttp::exchange (server.port(), chunked ("username=" + std::string (300 * 1024, 'a') + "&password=x"));
    // Only the start of the reply is printed, to keep a failure readable.
    EXPECT_EQ (RawHttp::status (refused), 413) << refused.substr (0, 200);
    EXPECT_EQ (RawHttp::body (refused), "The request is too large");
}

TEST_F (RequestFormTest, RepeatedEqualBodyLengthIsAccepted)
{
    // Two lengths that agree leave no doubt about where the request ends, unlike the 13 and 40
    // refused above.
    const auto response = RawHttp::exchange (server.port(), "POST /GetSubject.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                            "Connection: close\r\nContent-Length: 0\r\n"
                                                            "Content-Length: 0\r\n\r\n");
    EXPECT_EQ (RawHttp::status (response), 200) << response;
    // Only the start is compared, because the subject that follows can vary.
    EXPECT_EQ (RawHttp::body (response).rfind ("succes,", 0), 0u) << response;
}

} // namespace
} // namespace prismara::test
