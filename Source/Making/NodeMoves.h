#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace prismara
{

/** One undoable step of the mesh editor: some nodes moved from one place to another, by a
    drag or by fitting the mesh to the picture. The nodes must outlive the undo history. */
class NodeMoves : public juce::UndoableAction
{
public:
    struct Move
    {
        juce::Component* node;
        juce::Rectangle<int> from, to;
    };

    explicit NodeMoves (std::vector<Move> moves);

    /** Puts every node at its destination; a node already there stays. */
    bool perform() override;

    /** Puts every node back where it was. */
    bool undo() override;

    int getSizeInUnits() override;

private:
    void place (juce::Rectangle<int> Move::*where);

    std::vector<Move> moves;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeMoves)
};

} // namespace prismara
