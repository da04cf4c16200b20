#include "pages/GalleryPage.h"

#include "pages/MarkupText.h"
#include "pages/TriSvg.h"

namespace prismara
{

namespace
{

// Columns at least 16rem wide (a single one on a phone), pictures as wide as their column.
constexpr const char* head = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Prismara gallery</title>
<style>
body { margin: 0; padding: 1rem; background: #1b1b1f; color: #ececf0; font: 1rem/1.4 sans-serif; }
h1 { margin: 0 0 .25rem; font-size: 1.6rem; }
p { margin: 0 0 1rem; color: #b8b8c0; }
ul { list-style: none; margin: 0; padding: 0; display: grid; gap: 1rem;
     grid-template-columns: repeat(auto-fill, minmax(min(100%, 16rem), 1fr)); }
figure { margin: 0; background: #2a2a30; border-radius: .5rem; overflow: hidden; }
svg { display: block; width: 100%; height: auto; }
figcaption { padding: .5rem .75rem .75rem; overflow-wrap: anywhere; }
.maker { font-weight: bold; }
.numbers { display: block; color: #b8b8c0; font-size: .9rem; }
</style>
</head>
<body>
<h1>Prismara gallery</h1>
)";

std::string solvedText (std::int64_t solves)
{
    if (solves == 0)
        return "not solved yet";
    return "solved by " + std::to_string (solves) + (solves == 1 ? " player" : " players");
}

std::string item (const GalleryTri& tri)
{
    const auto id = std::to_string (tri.id);
    return "<li><figure><a href=\"tri/" + id + ".svg\">" +
           TriSvg::element (tri.triangles, GalleryPage::pictureTitle (tri)) + "</a><figcaption>Tri " + id +
           " by <bdi class=\"maker\">" + MarkupText::escaped (tri.maker) + "</bdi><span class=\"numbers\">" +
           solvedText (tri.solves) + ", difficulty " + std::to_string (tri.difficulty) +
           " of 100</span></figcaption></figure></li>\n";
}

} // namespace

std::string GalleryPage::html (const std::vector<GalleryTri>& tris)
{
    std::string page = head;
    if (tris.empty())
        return page + "<p>No Tris yet: be the first to make one.</p>\n</body>\n</html>\n";
    page += "<p>The newest Tris. What do they show? Guess in the game.</p>\n<ul>\n";
    for (const auto& tri : tris)
        page += item (tri);
    return page + "</ul>\n</body>\n</html>\n";
}

std::string GalleryPage::pictureTitle (const GalleryTri& tri)
{
    return "Tri " + std::to_string (tri.id) + " by " + tri.maker;
}

} // namespace prismara
