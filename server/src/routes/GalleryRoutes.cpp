/*
 * Registers the GET routes for two HTML pages and for the picture of a single Tri. All of them
 * answer through one shared ReplyCache, under keys that tell the replies apart, and hand it a
 * function that builds the reply from the storage. Failures in building go through
 * WithFailureReplies.
 */
#include "routes/GalleryRoutes.h"

#include "pages/GalleryPage.h"
#include "http/ReplyCache.h"
#include "pages/LeaderboardPage.h"
#include "pages/TriSvg.h"
#include "routes/FailureReplies.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace prismara
{

namespace
{

// Inline SVG is part of the page, so a page that loads nothing needs only its own style sheet.
constexpr const char* pagePolicy =
    "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";
// The pictures colour their shapes with plain SVG attributes and refer to no other resource, so
// they need no exception for styles or images.
constexpr const char* picturePolicy = "default-src 'none'";

// Pictures kept built, about 70 KB each at most.
constexpr std::size_t maxPicturesKept = 128;

// The gallery and the leaderboard.
constexpr std::size_t pagesKept = 2;

// More digits could exceed a 64-bit id.
constexpr std::size_t maxIdDigits = 18;

// The nosniff header keeps browsers to the content type given here.
HttpResponse SecuredResponse (std::string contentType, std::string body, const char* policy)
{
    HttpResponse response;
    response.contentType = std::move (contentType);
    response.body = std::move (body);
    response.headers = { { "Content-Security-Policy", policy }, { "X-Content-Type-Options", "nosniff" } };
    return response;
}

HttpResponse NotFound (std::string sentence)
{
    HttpResponse response;
    response.status = 404;
    response.body = std::move (sentence);
    return response;
}

} // namespace

void GalleryRoutes::addTo (Routes& routes, Gallery& gallery, Leaderboard& leaderboard, ErrorLog& errors,
                           std::chrono::milliseconds freshFor)
{
    // The pages and the pictures are the same for everyone, and building them costs far more
    // than sending them: a stranger hammering a page reaches the storage once per freshFor.
    const auto built = std::make_shared<ReplyCache> (freshFor, maxPicturesKept + pagesKept);
    // Each handler holds its own share of the cache, which therefore outlives this call. The
    // gallery, leaderboard and error log are held by reference and must live as long as the
    // routes. The path also serves as the cache key, so two pages must not use the same one.
    const auto addPage = [&routes, &errors, built] (const char* path, std::function<std::string()> html)
    {
        routes.add ("GET", path,
                    WithFailureReplies (
                        [built, path, html] (const HttpRequest&) {
                            return built->get (
                                path,
                                [&html] { return SecuredResponse ("text/html; charset=utf-8", html(), pagePolicy); });
                        },
                        errors),
                    Routes::Lane::pages);
    };
    addPage ("gallery", [&gallery] { return GalleryPage::html (gallery.recent()); });
    addPage ("leaderboard", [&leaderboard] { return LeaderboardPage::html (leaderboard.tables()); });

    // Includes the base path because request.path does: with base "/" the first 5 characters of
    // "/tri/12.svg" are cut and "12.svg" is left.
    const auto picturesFolder = routes.basePath() + "tri/";
    routes.add ("GET", "tri/*",
                WithFailureReplies (
                    [&gallery, built, picturesFolder] (const HttpRequest& request)
                    {
                        const auto id = triIdIn (std::string_view (request.path).substr (picturesFolder.size()));
                        // Names that hold no id are answered before the cache is asked, so they
                        // take up none of its places.
                        if (! id)
                            return NotFound ("There is no such picture here: a Tri's picture is tri/NUMBER.svg");
                        // The key is made from the number and not from the name requested, so
                        // 7.svg and 007.svg share one entry.
                        return built->get (
                            "tri/" + std::to_string (*id),
                            [&gallery, id]
                            {
                                // Looked up inside the builder, so a reply the cache already holds
                                // needs no storage access. The 404 for an unknown number is
                                // returned through the cache as well.
                                const auto picture = gallery.picture (*id);
                                if (! picture)
                                    return NotFound ("There is no Tri with that number");
                                return SecuredResponse (
                                    "image/svg+xml",
                                    TriSvg::document (picture->triangles, GalleryPage::pictureTitle (picture->tri)),
                                    picturePolicy);
                            });
                    },
                    errors),
                Routes::Lane::pages);
}

std::optional<std::int64_t> GalleryRoutes::triIdIn (std::string_view fileName)
{
    constexpr std::string_view suffix = ".svg";
    // The size test comes first because the subtraction would wrap around for names shorter than
    // the suffix. It also refuses ".svg" alone, so at least one character is left for the digits.
    if (fileName.size() <= suffix.size() || fileName.substr (fileName.size() - suffix.size()) != suffix)
        return std::nullopt;
    const auto digits = fileName.substr (0, fileName.size() - suffix.size());
    // Refuses signs and further slashes too, so the conversion below gets 1 to 18 digits and
    // cannot throw for its input: "0042.svg" gives 42.
    if (digits.size() > maxIdDigits || digits.find_first_not_of ("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoll (std::string (digits));
}

} // namespace prismara
