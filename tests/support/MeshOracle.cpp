/*
 * Builds a mesh in two passes: OracleGetLines makes a line of every pair of centres and keeps,
 * shortest first, those that cross no line kept before, and OracleGetTriangles joins triples of
 * the kept lines into triangles. Both are greedy, so the order of the lines decides the result.
 * Changing a loop's direction or the sort's stability can therefore give a different mesh.
 */
#include "MeshOracle.h"

#include <algorithm>
#include <cmath>

namespace prismara
{

std::vector<MeshLine> OracleGetLines (const NodeCentres& centres)
{
    std::vector<MeshLine> lines;

    for (size_t i = 0; i < centres.size(); ++i)
    {
        for (size_t j = i + 1; j < centres.size(); ++j)
        {
            const double dx = (double)centres[j].x - (double)centres[i].x;
            const double dy = (double)centres[j].y - (double)centres[i].y;
            // The length is cut to a whole number, so near lengths tie: offsets (5, 0) and (5, 1)
            // both give 5 and keep the order of their pairs. The differences are taken in double
            // so that large coordinates do not overflow an int when squared.
            lines.push_back ({ (int)std::sqrt (dx * dx + dy * dy), { centres[i], centres[j] } });
        }
    }

    // Equal lengths stay in candidate order.
    std::stable_sort (lines.begin(), lines.end(),
                      [] (const MeshLine& a, const MeshLine& b) { return a.length < b.length; });

    // The shortest line has nothing before it to cross, so it always stays.
    size_t k = 1;

    while (k < lines.size())
    {
        const auto& candidate = lines[k].line;
        bool removed = false;

        for (size_t l = 0; l < k; ++l)
        {
            const auto& before = lines[l].line;
            const bool intersects = candidate.toFloat().intersects (before.toFloat());
            // Lines that meet at a node touch there and must not count as crossing. Ends are
            // compared by position, so nodes on one spot count as the same end.
            const bool sharesEnd = candidate.getStart() == before.getStart() ||
                                   candidate.getStart() == before.getEnd() || candidate.getEnd() == before.getStart() ||
                                   candidate.getEnd() == before.getEnd();

            if (intersects && ! sharesEnd)
            {
                // The next candidate moves into slot k, so k does not advance. The erase also
                // invalidates `candidate`, hence the break straight after it.
                lines.erase (lines.begin() + (long)k);
                removed = true;
                break;
            }
        }

        if (! removed)
            ++k;
    }

    return lines;
}

std::vector<Triangle> OracleGetTriangles (const std::vector<MeshLine>& lines, const NodeCentres& centres)
{
    // Each line is listed twice because an accepted triangle uses up its three entries, and a line
    // can be a side of two triangles.
    std::vector<MeshLine> work (lines);
    work.insert (work.end(), lines.begin(), lines.end());
    std::vector<Triangle> result;

    size_t i = 0;

    while (i < work.size())
    {
        const auto a = work[i].line.getStart(), b = work[i].line.getEnd();
        // The count stays valid for both inner loops, since they end as soon as a triangle's
        // entries are erased.
        const size_t n = work.size();
        bool accepted = false;

        for (size_t j = i + 1; j < n && ! accepted; ++j)
        {
            if (work[j].line == work[i].line)
                continue;

            const auto c = work[j].line.getStart(), d = work[j].line.getEnd();

            if (! (c == a || c == b || d == a || d == b))
                continue;

            for (size_t k = j + 1; k < n; ++k)
            {
                if (work[k].line == work[j].line || work[k].line == work[i].line)
                    continue;

                const auto e = work[k].line.getStart(), f = work[k].line.getEnd();

                juce::Point<int> touchI, touchJ;
                bool touchesI = false, touchesJ = false;

                if (e == a || e == b)
                {
                    touchI = e;
                    touchesI = true;
                }
                if (f == a || f == b)
                {
                    touchI = f;
                    touchesI = true;
                }
                if (! touchesI)
                    continue;

                if (e == c || e == d)
                {
                    touchJ = e;
                    touchesJ = true;
                }
                if (f == c || f == d)
                {
                    touchJ = f;
                    touchesJ = true;
                }
                if (! touchesJ)
                    continue;

                // The third line must meet the other two at different ends. For A-B, B-C and C-A
                // the touches are A and C, which closes a triangle. For A-B, B-C and B-D both are
                // B, a star with no area.
                if (touchI == touchJ)
                    continue;

                const Triangle candidate{ a, b, (e == a || e == b) ? f : e };

                // The second copies of the lines would otherwise yield the same triangle again.
                if (std::any_of (result.begin(), result.end(),
                                 [&] (const Triangle& r) { return TrianglesAreTheSame (candidate, r); }))
                    continue;

                if (std::any_of (centres.begin(), centres.end(),
                                 [&] (const juce::Point<int>& p) { return PointInsideTriangle (candidate, p); }))
                    continue;

                result.push_back (candidate);
                // Erased from the highest index down, because removing entry i first would shift j
                // and k. Slot i then holds a new line, so i does not advance.
                work.erase (work.begin() + (long)k);
                work.erase (work.begin() + (long)j);
                work.erase (work.begin() + (long)i);
                accepted = true;
                break;
            }
        }

        if (! accepted)
            ++i;
    }

    return result;
}

} // namespace prismara
