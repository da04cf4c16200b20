#include "game/Gallery.h"

#include "game/Refusal.h"
#include "game/TriDifficulty.h"
#include "storage/TriStore.h"

#include <stdexcept>

namespace prismara
{

namespace
{

GalleryTri Listed (const PublicTri& tri)
{
    return { tri.id, tri.maker, tri.counts.solves, TriDifficulty::of (tri.counts) };
}

GalleryPicture Drawn (const PublicTri& tri)
{
    try
    {
        return { Listed (tri), TriData::triangles (tri.data) };
    }
    catch (const Refusal& unreadable)
    {
        // Every Tri was checked when it was uploaded, so this is damage to the stored data,
        // for the operator's log rather than for the player.
        throw std::runtime_error ("the stored data of Tri " + std::to_string (tri.id) + ": " + unreadable.what());
    }
}

} // namespace

Gallery::Gallery (TriStore& tris) : tris (tris) {}

std::vector<GalleryTri> Gallery::recent()
{
    std::vector<GalleryTri> listed;
    for (const auto& tri : tris.recentPublicTris (recentCount))
        listed.push_back (Listed (tri));
    return listed;
}

std::optional<GalleryPicture> Gallery::picture (std::int64_t id)
{
    const auto found = tris.publicTri (id);
    if (! found)
        return std::nullopt;
    return Drawn (*found);
}

} // namespace prismara
