#include "pages/GalleryPage.h"

#include "pages/MarkupText.h"
#include "pages/PageFrame.h"
#include "pages/TriSvg.h"

namespace prismara
{

namespace
{

// Columns at least 16rem wide (a single one on a phone), pictures as wide as their column.
constexpr const char* style =
    R"(ul { list-style: none; margin: 0; padding: 0; display: grid; gap: 1rem;
     grid-template-columns: repeat(auto-fill, minmax(min(100%, 16rem), 1fr)); }
figure { margin: 0; background: #2a2a30; border-radius: .5rem; overflow: hidden; }
img { display: block; width: 100%; height: auto; }
figcaption { padding: .5rem .75rem .75rem; overflow-wrap: anywhere; }
.maker { font-weight: bold; }
.numbers { display: block; color: #b8b8c0; font-size: .9rem; }
)";

std::string SolvedText (std::int64_t solves)
{
    if (solves == 0)
        return "not solved yet";
    return "solved by " + std::to_string (solves) + (solves == 1 ? " player" : " players");
}

// Each picture is a file of its own: the page stays a few kilobytes however many triangles the
// Tris hold, and a browser keeps the pictures it has and asks only whether they changed.
std::string Item (const GalleryTri& tri)
{
    const auto id = std::to_string (tri.id);
    const auto picture = "tri/" + id + ".svg";
    return "<li><figure><a href=\"" + picture + "\"><img src=\"" + picture + "\" width=\"" +
           std::to_string (TriSvg::width) + "\" height=\"" + std::to_string (TriSvg::height) + "\" alt=\"" +
           MarkupText::escaped (GalleryPage::pictureTitle (tri)) + "\"></a><figcaption>Tri " + id +
           " by <bdi class=\"maker\">" + MarkupText::escaped (tri.maker) + "</bdi><span class=\"numbers\">" +
           SolvedText (tri.solves) + ", difficulty " + std::to_string (tri.difficulty) +
           " of 100</span></figcaption></figure></li>\n";
}

} // namespace

std::string GalleryPage::html (const std::vector<GalleryTri>& tris)
{
    auto page = PageFrame::start ("Prismara gallery", style) +
                "<p>Who has the most points? See the <a href=\"leaderboard\">leaderboard</a>.</p>\n";
    if (tris.empty())
        return page + "<p>No Tris yet: be the first to make one.</p>\n" + PageFrame::end();
    page += "<p>The newest Tris. What do they show? Guess in the game.</p>\n<ul>\n";
    for (const auto& tri : tris)
        page += Item (tri);
    return page + "</ul>\n" + PageFrame::end();
}

std::string GalleryPage::pictureTitle (const GalleryTri& tri)
{
    return "Tri " + std::to_string (tri.id) + " by " + tri.maker;
}

} // namespace prismara
