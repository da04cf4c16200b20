#pragma once

#include "game/TriData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prismara
{

class TriStore;

// A Tri as the gallery lists it: its maker, how many solved it and how hard it is, but never
// its subject.
struct GalleryTri
{
    std::int64_t id;
    std::string maker;
    std::int64_t solves;
    int difficulty;
};

// A Tri with its triangles, for its picture.
struct GalleryPicture
{
    GalleryTri tri;
    std::vector<TriTriangle> triangles;
};

// The Tris anyone may look at: every Tri but those of banned makers.
class Gallery
{
public:
    // How many of the newest Tris the gallery shows.
    static constexpr int recentCount = 24;

    explicit Gallery (TriStore& tris);

    // The newest Tris, newest first. Their data is not read: the page links each picture.
    std::vector<GalleryTri> recent();
    // Empty when there is no such Tri or it is not shown.
    std::optional<GalleryPicture> picture (std::int64_t id);

private:
    TriStore& tris;
};

} // namespace prismara
