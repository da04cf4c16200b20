#pragma once

#include "game/Gallery.h"
#include "http/ErrorLog.h"
#include "http/Routes.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace prismara
{

// The gallery for browsers: GET gallery, a page of the newest Tris, and GET tri/ID.svg, one
// Tri as an SVG file to keep or share. Both are sent with a security policy that lets them
// load nothing from anywhere. Refusals and storage failures are answered as the player
// should see them (withFailureReplies).
class GalleryRoutes
{
public:
    static void addTo (Routes& routes, Gallery& gallery, ErrorLog& errors);

    // The Tri id in a file name "ID.svg" whose ID is 1 to 18 digits; empty for anything else.
    static std::optional<std::int64_t> triIdIn (std::string_view fileName);
};

} // namespace prismara
