/*
 * Builds the leaderboard page as one string: the shared page frame around a short introduction and
 * four tables, for guessers and makers, this week and of all time. Table() renders each of them
 * from its list of scorers, and the style lays them out in a grid.
 */
#include "pages/LeaderboardPage.h"

#include "pages/MarkupText.h"
#include "pages/PageFrame.h"

namespace prismara
{

namespace
{

// Tables at least 16rem wide, as many side by side as fit.
constexpr const char* style =
    R"(main { display: grid; gap: 1rem; grid-template-columns: repeat(auto-fill, minmax(min(100%, 16rem), 1fr)); }
section { background: #2a2a30; border-radius: .5rem; padding: .5rem .75rem .75rem; }
h2 { margin: 0 0 .5rem; font-size: 1.1rem; }
ol { margin: 0; padding-left: 1.75rem; }
li { overflow-wrap: anywhere; }
.name { font-weight: bold; }
.points { color: #b8b8c0; }
)";

// The heading goes in as it is, so it must already be valid markup; the scorers' names are
// escaped.
std::string Table (const std::string& heading, const std::vector<Scorer>& scorers)
{
    std::string html = "<section><h2>" + heading + "</h2>\n";
    if (scorers.empty())
        return html + "<p>Nobody yet.</p></section>\n";
    html += "<ol>\n";
    // The ordered list numbers the rows by position and nothing is sorted here, so the scorers
    // must come in ranking order. The bdi element keeps a right-to-left name from reordering the
    // points beside it.
    for (const auto& scorer : scorers)
        html += "<li><bdi class=\"name\">" + MarkupText::escaped (scorer.name) + "</bdi> <span class=\"points\">" +
                std::to_string (scorer.points) + (scorer.points == 1 ? " point" : " points") + "</span></li>\n";
    return html + "</ol></section>\n";
}

} // namespace

std::string LeaderboardPage::html (const LeaderboardTables& tables)
{
    return PageFrame::start ("Prismara leaderboard", style) +
           "<p>Guessers earn points for solving others' Tris; makers, when others solve theirs. "
           "Back to the <a href=\"gallery\">gallery</a>.</p>\n<main>\n" +
           Table ("Top guessers this week", tables.weekGuessers) + Table ("Top makers this week", tables.weekMakers) +
           Table ("Top guessers of all time", tables.allTimeGuessers) +
           Table ("Top makers of all time", tables.allTimeMakers) + "</main>\n" + PageFrame::end();
}

} // namespace prismara
