#pragma once

#include "game/Gallery.h"
#include "game/Leaderboard.h"
#include "http/ErrorLog.h"
#include "http/Routes.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace prismara
{

// The pages for browsers: GET gallery, a page of the newest Tris, GET tri/ID.svg, one Tri as
// an SVG file to keep or share, and GET leaderboard, the players with the most points. All
// are sent with a security policy that lets them load nothing from anywhere, and with an
// ETag, so a browser that has them gets a 304. Refusals and storage failures are answered as
// the player should see them (WithFailureReplies).
class GalleryRoutes
{
public:
    // The pages and each picture are built at most once per freshFor and shared by every
    // request meanwhile: how late a new Tri, a solve, a point or a ban shows.
    static void addTo (Routes& routes, Gallery& gallery, Leaderboard& leaderboard, ErrorLog& errors,
                       std::chrono::milliseconds freshFor = std::chrono::seconds (1));

    // The Tri id in a file name "ID.svg" whose ID is 1 to 18 digits; empty for anything else.
    static std::optional<std::int64_t> triIdIn (std::string_view fileName);
};

} // namespace prismara
