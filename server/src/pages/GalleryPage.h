#pragma once

#include "game/Gallery.h"

#include <string>
#include <vector>

namespace prismara
{

// The gallery as one HTML page: each Tri drawn inline with its maker, how many solved it and
// its difficulty, in a grid of as many columns as the screen has room for. It needs nothing
// but itself, so it loads nothing from elsewhere.
class GalleryPage
{
public:
    static std::string html (const std::vector<GalleryTri>& tris);

    // The title of a Tri's picture, in the page and in its SVG file.
    static std::string pictureTitle (const GalleryTri& tri);
};

} // namespace prismara
