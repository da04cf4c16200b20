// The gallery page and the Tris' SVG files over HTTP, on both storages.
#include "BackendNames.h"
#include "GameFixture.h"
#include "RawHttp.h"
#include "game/TriData.h"
#include "pages/TriSvg.h"
#include "storage/PostgresStorage.h"
#include "storage/SqliteStorage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/wait.h>

namespace prismara::test
{
namespace
{

// Compared whole with the header the gallery and the leaderboard send, so a changed order or
// spacing fails too. It refuses every source by default and then allows inline styles and images
// from the page's own origin, which the linked tri/NUMBER.svg pictures need.
const std::string pagePolicy =
    "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";
// The reply to a well-formed picture address whose Tri does not exist or is hidden because its
// maker is banned.
const std::string noSuchTri = "There is no Tri with that number";
// The reply when the address itself does not have the form tri/NUMBER.svg, whatever Tris are
// stored.
const std::string noSuchPicture = "There is no such picture here: a Tri's picture is tri/NUMBER.svg";

// What a command printed, and whether it exited 0.
std::pair<std::string, bool> Run (const std::string& command)
{
    // A validator that is not installed counts as a failure as well: the shell exits 127 and its
    // message becomes the output.
    std::string output;
    // popen passes on standard output alone, so error output is joined to it; the validators'
    // complaints then reach the failure message.
    FILE* pipe = popen ((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return { "cannot run " + command, false };
    char chunk[4096];
    // Reads until fread returns 0, so the command can finish writing before pclose waits for it,
    // however much it prints.
    for (std::size_t got; (got = std::fread (chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append (chunk, got);
    // pclose returns a wait status, not an exit code, so it is unpacked first; a command ended by
    // a signal has no exit code and counts as failed.
    const int status = pclose (pipe);
    return { output, WIFEXITED (status) && WEXITSTATUS (status) == 0 };
}

// What two validators find wrong with an HTML page, empty when nothing: HTML Tidy (elements,
// attributes and their places) and html5lib in strict mode (the HTML5 parsing rules; Debian's
// package is for the system's Python).
std::string HtmlProblems (const std::string& page, const std::string& folder)
{
    // Does nothing when the folder is already there.
    std::filesystem::create_directories (folder);
    const auto file = folder + "/page.html";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a validator opens it. Binary mode keeps the bytes just as the server sent them.
    std::ofstream (file, std::ios::binary) << page;
    std::string problems;
    // With -e Tidy reports problems and prints no repaired page. It exits 1 for warnings and 2 for
    // errors, so a mere warning fails the page too.
    const auto [tidyOutput, tidyPassed] = Run ("tidy -q -e '" + file + "'");
    if (! tidyPassed)
        problems += "tidy: " + tidyOutput;
    // In strict mode html5lib raises an exception at a parse error, which makes Python exit with a
    // code other than 0. The shell's single quotes hold the script and the file name, so neither
    // may contain a single quote.
    const auto [html5libOutput, html5libPassed] =
        Run ("/usr/bin/python3 -c 'import html5lib, sys; html5lib.HTMLParser(strict=True).parse(open(sys.argv[1], "
             "\"rb\"))' '" +
             file + "'");
    if (! html5libPassed)
        problems += "html5lib: " + html5libOutput;
    // Both validators run even when the first one complains, so one failure message can show the
    // findings of both.
    return problems;
}

// Returns what xmllint finds wrong, or an empty string. Without a schema it checks that the
// document is well-formed XML, so a bare & or < in a title is caught, but not whether the elements
// are proper SVG.
std::string XmlProblems (const std::string& document, const std::string& folder)
{
    std::filesystem::create_directories (folder);
    const auto file = folder + "/picture.svg";
    std::ofstream (file, std::ios::binary) << document;
    const auto [output, passed] = Run ("xmllint --noout '" + file + "'");
    return passed ? "" : output;
}

// Ignores case and matches at word boundaries, so "cat" is found in "A Cat." but not in
// "category". The word becomes part of a regular expression, so it must hold no characters with a
// special meaning there.
bool HoldsWord (const std::string& text, const std::string& word)
{
    return std::regex_search (text, std::regex ("\\b" + word + "\\b", std::regex::icase));
}

// Tests reach the server over HTTP as a browser or a player does, and change what has no request
// here, such as a ban, through a second storage on the same data. The server has to notice such a
// change at its next request.
class GalleryTest : public GameFixture
{
protected:
    // The storage the server uses, opened beside it as an operator's command opens it.
    std::unique_ptr<Storage> storageBeside() const
    {
        // The test parameter names the backend, as it does for the server, so both open the same
        // data.
        if (GetParam() == "postgres")
            return std::make_unique<PostgresStorage> (TestPostgresUrl(), 1);
        return std::make_unique<SqliteStorage> (dataDirectory());
    }

    Fetched gallery() const { return server->get ("gallery"); }

    // Sends an answer for a player who is already logged in and returns the reply's body,
    // "succes\n1" for a right answer and "succes\n0" for a wrong one. Time, hints and tries are
    // fixed, so the difficulties and points the tests expect stay the same on each run.
    std::string guess (const std::string& name, long long triId, const std::string& answer)
    {
        return post ("TakeAGuess.php", { { "username", name },
                                         { "answer", answer },
                                         { "tri", std::to_string (triId) },
                                         { "timespent", "5" },
                                         { "hints", "0" },
                                         { "tries", "0" } })
            .body;
    }
};

// Uploads 26 Tris, two more than the page shows, so ids[0] and ids[1] must drop off and ids[2] is
// the oldest one left.
TEST_P (GalleryTest, ShowsTheNewestTrisWithMakerSolvesAndDifficultyButNeverTheSubject)
{
    createAndLogIn ("maker");
    const auto [subjectId, word] = subject();
    std::vector<long long> ids;
    for (int i = 0; i < 26; ++i)
        ids.push_back (upload ("maker", subjectId));
    createAndLogIn ("amy");
    // The newest two Tris get one answer each, one right and one wrong, which gives the captions
    // below three different states to show.
    ASSERT_EQ (guess ("amy", ids[25], word), "succes\n1");
    ASSERT_EQ (guess ("amy", ids[24], "surely not this"), "succes\n0");

    const auto page = gallery();
    ASSERT_EQ (page.status, 200) << page.body;
    EXPECT_EQ (page.header ("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ (page.header ("Content-Security-Policy"), pagePolicy);
    EXPECT_EQ (page.header ("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ (HtmlProblems (page.body, dataDirectory()), "");

    // The 24 newest, newest first.
    std::vector<long long> shown;
    // The captured number is the Tri's id; the matches come in page order, so the ids collected
    // also prove the sorting.
    const std::regex link ("<a href=\"tri/([0-9]+)\\.svg\">");
    for (std::sregex_iterator it (page.body.begin(), page.body.end(), link), end; it != end; ++it)
        shown.push_back (std::stoll ((*it)[1]));
    // Counting back from the end takes ids[25] down to ids[2], 24 in all.
    EXPECT_EQ (shown, std::vector<long long> (ids.rbegin(), ids.rbegin() + 24));

    // One guesser who solved it in 5 s; one who answered wrong and has not solved it.
    const auto caption = [] (long long id, const std::string& numbers)
    { return "Tri " + std::to_string (id) + " by <bdi class=\"maker\">maker</bdi><span class=\"numbers\">" + numbers; };
    // A Tri nobody has answered stands at difficulty 50; the quick solve brings this one down to
    // 21, and the wrong answer takes the next one up to 64.
    EXPECT_NE (page.body.find (caption (ids[25], "solved by 1 player, difficulty 21 of 100")), std::string::npos);
    EXPECT_NE (page.body.find (caption (ids[24], "not solved yet, difficulty 64 of 100")), std::string::npos);
    EXPECT_NE (page.body.find (caption (ids[2], "not solved yet, difficulty 50 of 100")), std::string::npos);
    // The word was given to the maker and is the answer to all of these Tris, so the page must not
    // give it away to guessers.
    EXPECT_FALSE (HoldsWord (page.body, word)) << word;
}

TEST_P (GalleryTest, TheLeaderboardRanksPlayersByPointsThisWeekAndEver)
{
    createAndLogIn ("maker");
    const auto [subjectId, word] = subject();
    std::vector<long long> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back (upload ("maker", subjectId));
    // The markup in this name must come out as text, and the same player has to top the list, so
    // escaping and ranking are tested together.
    const std::string hostile = "<b>ann</b> & co";
    for (const auto& name : { hostile, std::string ("bob"), std::string ("cy"), std::string ("banned") })
        createAndLogIn (name);
    // This account is not created here, just logged in, so that its solve below has a session to
    // count in.
    ASSERT_EQ (post ("LogIn.php", { { "username", "Anonymous" }, { "password", "417" }, { "deviceid", "d" } }).body,
               "succes");
    // Each Tri's first solve earns 100 points, its second 71, its third 66.
    for (const auto id : ids)
        guess (hostile, id, word);
    // The order of the solves decides the points. On ids[0] bob is second, for 71; on ids[1] the
    // banned player is second and cy third, for 66; on ids[2] Anonymous is third and is expected
    // in no list.
    guess ("bob", ids[0], word);
    for (const auto id : ids)
        guess ("banned", id, word);
    guess ("cy", ids[1], word);
    guess ("Anonymous", ids[2], word);
    // Bob's solve was long ago, and the banned player's points are not shown.
    runOnDatabase ("UPDATE solves SET solved_at = 0 WHERE guesser = 'bob'");
    // Banned after the solves, so they have already set the points of those who came later and
    // earned the maker points.
    ASSERT_TRUE (storageBeside()->accounts().setBanned ("banned", true));

    const auto page = server->get ("leaderboard");
    ASSERT_EQ (page.status, 200) << page.body;
    EXPECT_EQ (page.header ("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ (page.header ("Content-Security-Policy"), pagePolicy);
    EXPECT_EQ (page.header ("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ (HtmlProblems (page.body, dataDirectory()), "");
    // The page's own <bdi> tags do not match this, since the search includes the closing bracket.
    EXPECT_EQ (page.body.find ("<b>"), std::string::npos);

    // Each list's names and points in order, as "name points; ...".
    const auto ranking = [&page] (const std::string& heading)
    {
        const auto start = page.body.find ("<h2>" + heading + "</h2>");
        // Cut at the end of its section, so entries of the next list are not counted in this one.
        const auto section = page.body.substr (start, page.body.find ("</section>", start) - start);
        // Escaped names contain no <, so the name runs up to the closing tag. The last "s" is
        // optional, which lets "1 point" match as well.
        const std::regex entry ("<bdi class=\"name\">([^<]*)</bdi> <span class=\"points\">([0-9]+) points?</span>");
        std::string listed;
        for (std::sregex_iterator it (section.begin(), section.end(), entry), end; it != end; ++it)
            listed += (*it)[1].str() + " " + (*it)[2].str() + "; ";
        return start == std::string::npos ? "no list " + heading : listed;
    };
    // The pattern captures the page's raw text, so the expected name is written in its escaped
    // form.
    const std::string ann = "&lt;b&gt;ann&lt;/b&gt; &amp; co";
    // Three first solves at 100 points make 300. Bob is missing because his only solve was moved
    // out of the week.
    EXPECT_EQ (ranking ("Top guessers this week"), ann + " 300; cy 66; ");
    EXPECT_EQ (ranking ("Top guessers of all time"), ann + " 300; bob 71; cy 66; ");
    // A quarter of the difficulty before each solve, whoever solved: 12, 5 and 4 for each Tri's
    // first, second and third; bob's 5 are not this week's.
    EXPECT_EQ (ranking ("Top makers this week"), "maker 58; ");
    // Three Tris at 12 + 5 + 4 = 21 make 63, and without bob's 5 the week has 58. With whole
    // numbers, difficulty 50 gives 12 for a first solve and 21 gives 5 for a second.
    EXPECT_EQ (ranking ("Top makers of all time"), "maker 63; ");
    // The two pages link to each other with relative addresses, so the links also hold under a
    // base path.
    EXPECT_NE (page.body.find ("<a href=\"gallery\">"), std::string::npos);
    EXPECT_NE (gallery().body.find ("<a href=\"leaderboard\">"), std::string::npos);
}

// The name holds the five characters that matter in HTML and XML: <, >, &, and both quotes. It is
// shown in two kinds of document, and each has to escape it.
TEST_P (GalleryTest, AHostileNameArrivesEscaped)
{
    const std::string hostile = "<script>alert(\"x\")</script> & 'co'";
    const std::string escaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;co&#39;";
    createAndLogIn (hostile);
    const auto triId = upload (hostile, subject().first);

    const auto page = gallery();
    ASSERT_EQ (page.status, 200);
    // Looks for the opening of the tag alone, so a script element with attributes would be found
    // as well.
    EXPECT_EQ (page.body.find ("<script"), std::string::npos);
    EXPECT_NE (page.body.find ("<bdi class=\"maker\">" + escaped + "</bdi>"), std::string::npos);
    EXPECT_EQ (HtmlProblems (page.body, dataDirectory()), "");

    const auto picture = server->get ("tri/" + std::to_string (triId) + ".svg");
    ASSERT_EQ (picture.status, 200);
    EXPECT_EQ (picture.body.find ("<script"), std::string::npos);
    // The SVG puts the name in its title element, where an unescaped < or & would also break the
    // XML.
    EXPECT_NE (picture.body.find ("<title>Tri " + std::to_string (triId) + " by " + escaped + "</title>"),
               std::string::npos);
    EXPECT_EQ (XmlProblems (picture.body, dataDirectory()), "");
}

// Checks the picture byte for byte, then the two kinds of 404: a proper address without a Tri, and
// an address of the wrong form.
TEST_P (GalleryTest, ATrisPictureIsAnSvgFileAndOtherAddressesAreNotFound)
{
    createAndLogIn ("maker");
    const auto triId = upload ("maker", subject().first);

    const auto picture = server->get ("tri/" + std::to_string (triId) + ".svg");
    ASSERT_EQ (picture.status, 200) << picture.body;
    EXPECT_EQ (picture.header ("Content-Type"), "image/svg+xml");
    EXPECT_EQ (picture.header ("Content-Security-Policy"), "default-src 'none'");
    // Built here from the same text that upload() sends, so the stored Tri must come back
    // unchanged and be drawn by the same function under this title.
    EXPECT_EQ (picture.body,
               TriSvg::document (TriData::triangles (smallTri()), "Tri " + std::to_string (triId) + " by maker"));
    EXPECT_EQ (XmlProblems (picture.body, dataDirectory()), "");

    struct Case
    {
        std::string path;
        std::string sentence;
    };
    // The fresh database holds one Tri, so the next number is free. 0 has the right form and gets
    // the first sentence, while -1 does not. Twenty nines exceed a 64-bit integer, whose largest
    // value has 19 digits, and must be refused as a wrong address, not wrapped round to another
    // number.
    const Case cases[] = {
        { "tri/" + std::to_string (triId + 1) + ".svg", noSuchTri },
        { "tri/0.svg", noSuchTri },
        { "tri/abc.svg", noSuchPicture },
        { "tri/" + std::to_string (triId), noSuchPicture },
        { "tri/-1.svg", noSuchPicture },
        { "tri/1.svg.svg", noSuchPicture },
        { "tri/99999999999999999999.svg", noSuchPicture },
        { "tri/", noSuchPicture },
    };
    for (const auto& c : cases)
    {
        const auto reply = server->get (c.path);
        EXPECT_EQ (reply.status, 404) << c.path;
        EXPECT_EQ (reply.body, c.sentence) << c.path;
    }
}

// A ban hides the maker's Tris and their pictures, and lifting it brings them back, so nothing may
// be deleted or remembered from before.
TEST_P (GalleryTest, ABannedMakersTrisAreNotShown)
{
    createAndLogIn ("cheat");
    createAndLogIn ("amy");
    const auto subjectId = subject().first;
    const auto cheatsTri = upload ("cheat", subjectId);
    const auto amysTri = upload ("amy", subjectId);
    const auto cheatsPicture = "tri/" + std::to_string (cheatsTri) + ".svg";
    // Shows that the maker was listed before the ban; otherwise the absence checked below would
    // prove nothing.
    ASSERT_NE (gallery().body.find ("<bdi class=\"maker\">cheat</bdi>"), std::string::npos);

    ASSERT_TRUE (storageBeside()->accounts().setBanned ("cheat", true));
    const auto page = gallery().body;
    // Searches for the bare name, so it may not appear anywhere on the page, in a caption or
    // elsewhere.
    EXPECT_EQ (page.find ("cheat"), std::string::npos);
    EXPECT_EQ (page.find (cheatsPicture), std::string::npos);
    EXPECT_NE (page.find ("tri/" + std::to_string (amysTri) + ".svg"), std::string::npos);
    const auto hidden = server->get (cheatsPicture);
    EXPECT_EQ (hidden.status, 404);
    // The same sentence as for a number that was never given out.
    EXPECT_EQ (hidden.body, noSuchTri);

    ASSERT_TRUE (storageBeside()->accounts().setBanned ("cheat", false));
    EXPECT_NE (gallery().body.find (cheatsPicture), std::string::npos);
    EXPECT_EQ (server->get (cheatsPicture).status, 200);
}

// A browser that has a page or picture, named by its ETag, gets a 304 without a body; once
// a page changes, its tag does too.
TEST_P (GalleryTest, APageOrPictureTheBrowserHasIsAnsweredWith304)
{
    createAndLogIn ("maker");
    const auto [subjectId, word] = subject();
    const auto triId = upload ("maker", subjectId);
    const auto picture = "tri/" + std::to_string (triId) + ".svg";
    // The reply to a GET naming the tags, and the reply to a request after it on the connection.
    const auto conditional = [this] (const std::string& path, const std::string& tags)
    {
        // Both requests go out together on one connection. The first leaves it open and the second
        // asks to close it, so a wrongly framed 304 would show up as a garbled second reply.
        return RawHttp::exchange (server->port(), "GET /" + path + " HTTP/1.1\r\nHost: x\r\nIf-None-Match: " + tags +
                                                      "\r\n\r\nGET /" + path +
                                                      " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    };
    for (const auto& path : { std::string ("gallery"), std::string ("leaderboard"), picture })
    {
        const auto first = server->get (path);
        ASSERT_EQ (first.status, 200) << path;
        const auto tag = first.header ("ETag");
        // Two quotation marks and sixteen characters between them.
        ASSERT_EQ (tag.size(), 18u) << path << " " << tag;
        // An unchanged page must get the same tag on each request, so nothing that varies from one
        // reply to the next may enter it.
        EXPECT_EQ (server->get (path).header ("ETag"), tag) << path;
        // The forms If-None-Match may take: the tag itself, a list holding it in its weak form,
        // and a star that matches whatever is there.
        for (const auto& tags : { tag, "\"other\", W/" + tag, std::string ("*") })
        {
            const auto replies = conditional (path, tags);
            EXPECT_EQ (RawHttp::status (replies), 304) << path << " " << tags << replies.substr (0, 300);
            // Keeps the line break of the last header line, so the search for the ETag line works
            // even when that line comes last.
            const auto header = replies.substr (0, replies.find ("\r\n\r\n") + 2);
            EXPECT_NE (header.find ("\r\nETag: " + tag + "\r\n"), std::string::npos) << header;
            EXPECT_EQ (header.find ("Content-Length"), std::string::npos) << header;
            // Two more characters skip the blank line. The second reply's 15-character status line
            // must start right there, which proves that the 304 carried no body.
            EXPECT_EQ (replies.compare (header.size() + 2, 15, "HTTP/1.1 200 OK"), 0)
                << path << replies.substr (0, 300);
        }
        // A tag that does not match must bring the full page.
        EXPECT_EQ (RawHttp::status (conditional (path, "\"other\"")), 200) << path;
    }
    // Taken before the solve, to be compared with the tags after it and sent again as a browser
    // with an old copy would.
    const auto galleryBefore = gallery().header ("ETag");
    const auto leaderboardBefore = server->get ("leaderboard").header ("ETag");
    createAndLogIn ("amy");
    // One solve changes both pages: the gallery's caption for this Tri and the points on the
    // leaderboard.
    ASSERT_EQ (guess ("amy", triId, word), "succes\n1");
    EXPECT_NE (gallery().header ("ETag"), galleryBefore);
    EXPECT_EQ (RawHttp::status (conditional ("gallery", galleryBefore)), 200);
    EXPECT_NE (server->get ("leaderboard").header ("ETag"), leaderboardBefore);
    EXPECT_EQ (RawHttp::status (conditional ("leaderboard", leaderboardBefore)), 200);
}

// Uploads nothing, so the fresh server has no Tri to list; the page must say so and still be valid
// HTML.
TEST_P (GalleryTest, AnEmptyGalleryIsAValidPage)
{
    const auto page = gallery();
    ASSERT_EQ (page.status, 200);
    EXPECT_NE (page.body.find ("No Tris yet"), std::string::npos);
    EXPECT_EQ (HtmlProblems (page.body, dataDirectory()), "");
}

PRISMARA_ON_BOTH_BACKENDS (GalleryTest);

// Under a base path the pictures are found below it, as the page's relative links expect.
class GalleryUnderBasePathTest : public BackendTest
{
};

// Calls the routes directly, without a server, because the base path is given to Routes when it is
// built.
TEST_P (GalleryUnderBasePathTest, PicturesAreFoundBelowTheBasePath)
{
    const auto storage = freshStorage();
    storage->tris().addMissingSubjects ({ "apple" });
    storage->accounts().putUser ("maker", "hash");
    const auto triId =
        storage->tris().addTri ("maker", storage->tris().subjects().front().id, "[1,[0,0,1,0,0,1,9,9,9]]");
    Gallery gallery (storage->tris());
    Leaderboard leaderboard (storage->scores());
    Routes routes ("/game/");
    ErrorLog errors (stderr, std::chrono::minutes (1));
    GalleryRoutes::addTo (routes, gallery, leaderboard, errors);

    const auto path = "/game/tri/" + std::to_string (triId) + ".svg";
    const auto* route = routes.find ("GET", path);
    // find returns null when no route matches, so the test stops here before using the pointer.
    ASSERT_NE (route, nullptr);
    const auto reply = route->handler ({ "GET", path, "", "127.0.0.1" });
    EXPECT_EQ (reply.status, 200);
    EXPECT_EQ (reply.contentType, "image/svg+xml");
    // The same picture without the base path must not be found, or the routes would be answering
    // outside it.
    EXPECT_EQ (routes.find ("GET", "/tri/" + std::to_string (triId) + ".svg"), nullptr);
    EXPECT_NE (routes.find ("GET", "/game/gallery"), nullptr);
}

PRISMARA_ON_BOTH_BACKENDS (GalleryUnderBasePathTest);

} // namespace
} // namespace prismara::test
