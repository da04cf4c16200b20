#include "Making/NodeMoves.h"

namespace prismara
{

NodeMoves::NodeMoves (std::vector<Move> movesToUse) : moves (std::move (movesToUse)) {}

bool NodeMoves::perform()
{
    place (&Move::to);
    return true;
}

bool NodeMoves::undo()
{
    place (&Move::from);
    return true;
}

int NodeMoves::getSizeInUnits()
{
    return (int)moves.size();
}

void NodeMoves::place (juce::Rectangle<int> Move::*where)
{
    for (const auto& move : moves)
    {
        move.node->setBounds (move.*where);

        // The mesh is recomputed from the node centres when the editor paints.
        if (auto* parent = move.node->getParentComponent())
            parent->repaint();
    }
}

} // namespace prismara
