/*
 * Produces layouts of node centres from a caller's juce::Random, so the same seed gives the same
 * layouts again. The generators keep the four corners in slots 0 to 3 and place the free nodes
 * from slot 4 on. Some draw all free centres themselves, while others take a UniformMesh and
 * overwrite part of it. MeshFamilies hands them out by name. The order of the random draws is part
 * of the result: an added or moved draw changes what a seed gives.
 */
#include "MeshGenerators.h"

#include <numeric>

namespace prismara
{

namespace
{
constexpr int low = 8;
constexpr int highX = 632;
constexpr int highY = 472;
constexpr int freeNodes = meshNodeCount - 4;

// The slots from 4 on stay at (0, 0), outside the editor's range, until the caller fills them.
NodeCentres WithCorners (int left, int top, int right, int bottom)
{
    NodeCentres centres{};
    centres[0] = { left, top };
    centres[1] = { left, bottom };
    centres[2] = { right, top };
    centres[3] = { right, bottom };
    return centres;
}

NodeCentres EditorCorners()
{
    return WithCorners (low, low, highX, highY);
}

juce::Point<int> AnywhereInEditor (juce::Random& random)
{
    // nextInt (n) gives 0 to n - 1, so the + 1 makes the far border reachable: nextInt (625) gives
    // 0 to 624, and x runs from 8 to 632. The braces fix that x is drawn before y.
    return { low + random.nextInt (highX - low + 1), low + random.nextInt (highY - low + 1) };
}

NodeCentres Lattice (juce::Random& random)
{
    // Fine enough that few nodes share a lattice point: the plain algorithm slows down steeply
    // with every shared spot.
    const int columns = 12 + random.nextInt (30);
    const int rows = 9 + random.nextInt (22);
    // Rounding down keeps the last column inside the border: 41 columns give a pitch of 624 / 40 =
    // 15 and a last column at 8 + 15 * 40 = 608.
    const int pitchX = (highX - low) / (columns - 1);
    const int pitchY = (highY - low) / (rows - 1);
    auto centres = EditorCorners();

    for (int i = 4; i < meshNodeCount; ++i)
        centres[(size_t)i] = { low + pitchX * random.nextInt (columns), low + pitchY * random.nextInt (rows) };

    return centres;
}

NodeCentres SharedSpots (juce::Random& random)
{
    auto centres = UniformMesh (random);
    const int spotCount = 1 + random.nextInt (3);

    for (int s = 0; s < spotCount; ++s)
    {
        // A spot of its own, or a corner's or another free node's spot.
        const auto spot =
            random.nextBool() ? AnywhereInEditor (random) : centres[(size_t)random.nextInt (meshNodeCount)];
        const int sharing = 2 + random.nextInt (3);

        // The same slot may be drawn twice, so fewer than `sharing` nodes can end up on the spot.
        // Slots 0 to 3 are never drawn, which keeps the corners in place.
        for (int n = 0; n < sharing; ++n)
            centres[(size_t)(4 + random.nextInt (freeNodes))] = spot;
    }

    return centres;
}

NodeCentres OnStraightLines (juce::Random& random)
{
    struct Direction
    {
        juce::Point<int> origin, step;
    };

    std::vector<Direction> lines;
    const int lineCount = 1 + random.nextInt (4);

    for (int l = 0; l < lineCount; ++l)
    {
        auto step = juce::Point<int>{ random.nextInt (9) - 4, random.nextInt (9) - 4 };

        // A step of (0, 0) has to go before the division below, as its greatest common divisor is
        // 0.
        if (step.isOrigin())
            step = { 1, 0 };

        // Reduces the step to the shortest one in its direction, so (4, -2) becomes (2, -1) and
        // (0, 3) becomes (0, 1).
        const int divisor = std::gcd (std::abs (step.x), std::abs (step.y));
        lines.push_back ({ AnywhereInEditor (random), step / divisor });
    }

    // A few nodes per line, spread out: every pair of centres on one line is kept, and the
    // plain algorithm slows down steeply with their number.
    auto centres = UniformMesh (random);
    const int onLines = 5 + random.nextInt (8);

    for (int i = 4; i < 4 + onLines; ++i)
    {
        const auto& line = lines[(size_t)random.nextInt (lineCount)];
        // The multiples run from -80 to 80 in steps of 8. Clamping each axis on its own can move a
        // point off its line: (600, 100) with step (1, 1) and multiple 80 gives (680, 180), which
        // becomes (632, 180).
        auto point = line.origin + line.step * (8 * (random.nextInt (21) - 10));
        centres[(size_t)i] = { juce::jlimit (low, highX, point.x), juce::jlimit (low, highY, point.y) };
    }

    return centres;
}

NodeCentres FlatAgainstSides (juce::Random& random)
{
    auto centres = UniformMesh (random);
    const int flatShare = 1 + random.nextInt (6);

    for (int i = 4; i < meshNodeCount; ++i)
    {
        // A share of 1 moves every free node to a side, a share of 6 about one in six. Only one
        // coordinate changes, so the nodes stay scattered along the sides.
        if (random.nextInt (flatShare) != 0)
            continue;

        switch (random.nextInt (4))
        {
        case 0:
            centres[(size_t)i].x = low;
            break;
        case 1:
            centres[(size_t)i].x = highX;
            break;
        case 2:
            centres[(size_t)i].y = low;
            break;
        default:
            centres[(size_t)i].y = highY;
            break;
        }
    }

    return centres;
}

NodeCentres Clusters (juce::Random& random)
{
    const int clusterCount = 1 + random.nextInt (3);
    const int radius = 1 + random.nextInt (6);
    std::vector<juce::Point<int>> middles;

    for (int c = 0; c < clusterCount; ++c)
        middles.push_back (AnywhereInEditor (random));

    auto centres = UniformMesh (random);
    const int clustered = 6 + random.nextInt (10);

    for (int i = 4; i < 4 + clustered; ++i)
    {
        const auto middle = middles[(size_t)random.nextInt (clusterCount)];
        // Offsets fill a square around the middle: a radius of 3 gives nextInt (7) - 3, which is
        // -3 to 3 on each axis.
        const auto offset =
            juce::Point<int>{ random.nextInt (2 * radius + 1) - radius, random.nextInt (2 * radius + 1) - radius };
        const auto point = middle + offset;
        centres[(size_t)i] = { juce::jlimit (low, highX, point.x), juce::jlimit (low, highY, point.y) };
    }

    return centres;
}

NodeCentres AllOnOneSpot (juce::Random& random)
{
    auto centres = EditorCorners();
    const auto spot = AnywhereInEditor (random);

    for (int i = 4; i < meshNodeCount; ++i)
        centres[(size_t)i] = spot;

    return centres;
}

NodeCentres FarBeyondAnEditor (juce::Random& random)
{
    // Coordinates whose single-precision products are no longer exact.
    const int left = random.nextInt (2000000) - 1000000;
    const int top = random.nextInt (2000000) - 1000000;
    const int width = 3000 + random.nextInt (60000);
    const int height = 3000 + random.nextInt (60000);
    auto centres = WithCorners (left, top, left + width, top + height);
    const bool onLattice = random.nextBool();

    for (int i = 4; i < meshNodeCount; ++i)
    {
        // The lattice has 7 x 7 points for the free nodes, so shared spots are likely. The pitch
        // rounds down and stays within the corners: a width of 3005 gives 500 and a last column at
        // left + 3000.
        if (onLattice)
            centres[(size_t)i] = { left + (width / 6) * random.nextInt (7), top + (height / 6) * random.nextInt (7) };
        else
            centres[(size_t)i] = { left + random.nextInt (width + 1), top + random.nextInt (height + 1) };
    }

    return centres;
}
} // namespace

NodeCentres UniformMesh (juce::Random& random)
{
    auto centres = EditorCorners();

    for (int i = 4; i < meshNodeCount; ++i)
        centres[(size_t)i] = AnywhereInEditor (random);

    return centres;
}

const std::vector<MeshFamily>& MeshFamilies()
{
    static const std::vector<MeshFamily> families{
        { "uniform", UniformMesh },
        { "lattice", Lattice },
        { "shared spots", SharedSpots },
        { "straight lines", OnStraightLines },
        { "flat against sides", FlatAgainstSides },
        { "clusters", Clusters },
        { "all on one spot", AllOnOneSpot },
        { "far beyond an editor", FarBeyondAnEditor },
    };
    // Stops the build when the node count changes. The loops above that fill up to 12 slots on
    // lines or 15 in clusters rely on having that many free nodes.
    static_assert (freeNodes == 45);
    return families;
}

} // namespace prismara
