#include "FitCeiling.h"

#include "Making/MeshPreviewError.h"
#include "Making/PreviewErrorModel.h"
#include "Tri/NodeMesh.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace prismara
{

namespace
{
// The temperature falls from hot to cold in units of the mean squared error per channel, so that
// the schedule suits any picture size; moves reach from the longest stride down to a pixel.
constexpr double hot = 1.0, cold = 0.001;
constexpr double longestStride = 40.0;

// The clock is read once in so many moves.
constexpr int movesPerReading = 256;

/** The processor time this thread has had: the search lasts so many seconds of it, so that it
    searches as far on a busy machine. */
double ThreadSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}
} // namespace

NodeCentres AnnealedNodeCentres (const NodeCentres& start, int firstFree, const juce::Image& picture,
                                 const juce::Image& colourSource, NodeRoom room, double seconds)
{
    if (firstFree >= meshNodeCount ||
        (long long)picture.getWidth() * picture.getHeight() > PreviewErrorModel::maxPixels)
        return start;

    const PreviewErrorModel model (picture, colourSource);
    NodeMesh mesh;
    MeshPreviewError error (model, mesh);
    error.reset (start);

    auto best = start;
    auto bestError = error.getError();
    const auto keepIfBest = [&]
    {
        if (error.getError() < bestError)
        {
            bestError = error.getError();
            best = error.getCentres();
        }
    };

    const auto channelValues = 3.0 * picture.getWidth() * picture.getHeight();
    const auto began = ThreadSeconds();
    juce::Random random (7);
    double temperature = hot * channelValues;
    int stride = (int)longestStride;

    const auto accepts = [&] (double change)
    { return change < 0.0 || random.nextDouble() < std::exp (-change / temperature); };

    for (long long move = 0;; ++move)
    {
        if (move % movesPerReading == 0)
        {
            const auto progress = (ThreadSeconds() - began) / seconds;

            if (progress >= 1.0)
                break;

            temperature = hot * std::pow (cold / hot, progress) * channelValues;
            stride = std::max (1, (int)std::lround (longestStride * std::pow (1.0 / longestStride, progress)));
        }

        const auto node = firstFree + random.nextInt (meshNodeCount - firstFree);
        const auto from = error.getCentres()[(size_t)node];
        const auto to = from + juce::Point<int> (random.nextInt ({ -stride, stride + 1 }),
                                                 random.nextInt ({ -stride, stride + 1 }));

        if (to == from || ! room.allows (error.getCentres(), node, to))
            continue;

        // A move that keeps every join is weighed on the node's own triangles; one that does not
        // on the whole mesh, computed again.
        if (const auto change = error.changeIfMoved (node, to))
        {
            if (! accepts (*change))
                continue;

            if (error.moveIfJoinsStay (node, to))
            {
                keepIfBest();
                continue;
            }
        }

        auto moved = error.getCentres();
        moved[(size_t)node] = to;
        const auto before = error.getError();

        if (error.adoptIf (moved, [&] (double after) { return accepts (after - before); }))
            keepIfBest();
    }

    return best;
}

} // namespace prismara
