#include "Making/MeshRefinement.h"

#include "Making/MeshPreviewError.h"
#include "Making/PreviewErrorModel.h"

namespace prismara
{

namespace
{
// The longest step tried first, halved down to a pixel.
constexpr int longestStep = 32;

// From this step on, a move that would join the nodes otherwise is weighed on the whole mesh:
// shorter ones seldom gain enough to pay for it.
constexpr int shortestRejoiningStep = 8;

// How far a push may move a node, and the longest step its neighbourhood then settles with.
constexpr int pushReach = 30;
constexpr int settlingStep = 8;

using NodeFlags = std::array<bool, meshNodeCount>;

/** Moves one node at a time by a given step while that brings the preview closer. */
class NodeDescent
{
public:
    NodeDescent (MeshPreviewError& errorToUse, int firstFreeNode, NodeRoom roomToUse, RefinementBudget& budgetToUse)
        : error (errorToUse), firstFree (firstFreeNode), room (roomToUse), budget (budgetToUse)
    {
    }

    /** Tries the unsettled nodes until none of them moves; a node that moves unsettles itself
        and its neighbours, whose triangles it changed. */
    void settle (int step, NodeFlags& unsettled)
    {
        for (bool moved = true; moved;)
        {
            moved = false;

            for (int node = firstFree; node < meshNodeCount && budget.trials > 0; ++node)
            {
                if (! unsettled[(size_t)node])
                    continue;

                unsettled[(size_t)node] = false;

                if (tryStep (node, step))
                {
                    unsettleAround (node, unsettled);
                    moved = true;
                }
            }
        }
    }

    void unsettleAround (int node, NodeFlags& unsettled) const
    {
        unsettled[(size_t)node] = true;
        error.forEachNeighbour (node, [&] (int neighbour) { unsettled[(size_t)neighbour] = true; });
    }

    bool canTake (int node, juce::Point<int> place) const { return room.allows (error.getCentres(), node, place); }

private:
    bool tryStep (int node, int step)
    {
        static constexpr juce::Point<int> directions[] = { { 1, 0 },  { 1, 1 },   { 0, 1 },  { -1, 1 },
                                                           { -1, 0 }, { -1, -1 }, { 0, -1 }, { 1, -1 } };
        const auto from = error.getCentres()[(size_t)node];
        auto bestChange = 0.0;
        auto bestPlace = from;

        for (const auto direction : directions)
        {
            const auto to = room.reach.getConstrainedPoint (from + direction * step);

            if (to == from || ! canTake (node, to) || budget.trials <= 0)
                continue;

            --budget.trials;

            if (const auto change = error.changeIfMoved (node, to); change && *change < bestChange)
            {
                bestChange = *change;
                bestPlace = to;
            }
        }

        if (bestPlace == from)
            return false;

        if (error.moveIfJoinsStay (node, bestPlace))
            return true;

        if (step < shortestRejoiningStep || budget.meshComputations <= 0)
            return false;

        --budget.meshComputations;
        auto moved = error.getCentres();
        moved[(size_t)node] = bestPlace;
        return error.adoptIfCloser (moved);
    }

    MeshPreviewError& error;
    const int firstFree;
    const NodeRoom room;
    RefinementBudget& budget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeDescent)
};

/** Settles the marked nodes with each step from the given one down to a pixel. */
void SettleFrom (int firstStep, NodeDescent& descent, const NodeFlags& marked)
{
    for (int step = firstStep; step >= 1; step /= 2)
    {
        auto unsettled = marked;
        descent.settle (step, unsettled);
    }
}
} // namespace

bool NodeRoom::allows (const NodeCentres& centres, int node, juce::Point<int> place) const
{
    if (reach.getConstrainedPoint (place) != place)
        return false;

    for (int other = 0; other < meshNodeCount; ++other)
        if (other != node && centres[(size_t)other].getDistanceSquaredFrom (place) < gap * gap)
            return false;

    return true;
}

void RefineNodeCentres (NodeCentres& centres, int firstFree, const juce::Image& picture,
                        const juce::Image& colourSource, NodeRoom room, RefinementBudget budget, NodeMesh& mesh)
{
    if (! picture.isValid() || ! colourSource.isValid() || budget.meshComputations <= 0 ||
        (long long)picture.getWidth() * picture.getHeight() > PreviewErrorModel::maxPixels)
        return;

    const PreviewErrorModel model (picture, colourSource);
    MeshPreviewError error (model, mesh);
    error.reset (centres);
    --budget.meshComputations;

    NodeDescent descent (error, firstFree, room, budget);
    NodeFlags freeNodes{};
    std::fill (freeNodes.begin() + firstFree, freeNodes.end(), true);
    SettleFrom (longestStep, descent, freeNodes);

    // A push moves the whole mesh into another valley, which settling alone would not leave;
    // it and the way back each take a mesh computation.
    juce::Random random (1);

    while (budget.trials > 0 && budget.meshComputations >= 2 && firstFree < meshNodeCount)
    {
        const auto node = firstFree + random.nextInt (meshNodeCount - firstFree);
        const auto before = error.getCentres();
        const auto errorBefore = error.getError();
        auto pushed = before;
        pushed[(size_t)node] = room.reach.getConstrainedPoint (
            before[(size_t)node] + juce::Point<int> (random.nextInt ({ -pushReach, pushReach + 1 }),
                                                     random.nextInt ({ -pushReach, pushReach + 1 })));

        // A push that would crowd another node costs a trial, so that the loop always ends.
        if (! descent.canTake (node, pushed[(size_t)node]))
        {
            --budget.trials;
            continue;
        }

        error.reset (pushed);
        --budget.meshComputations;

        NodeFlags around{};
        descent.unsettleAround (node, around);
        SettleFrom (settlingStep, descent, around);

        if (error.getError() >= errorBefore)
        {
            error.reset (before);
            --budget.meshComputations;
        }
    }

    centres = error.getCentres();
}

} // namespace prismara
