#include "Making/Node.h"

namespace prismara
{

Node::Node()
{
    keepWhollyInsideParent();
}

Node::~Node() = default;

void Node::setCanBeMoved (bool shouldBeMovable)
{
    canBeMoved = shouldBeMovable;
}

void Node::mouseDown (const juce::MouseEvent& event)
{
    if (! canBeMoved)
        return;

    boundsBeforeDrag = getBounds();
    dragger.startDraggingComponent (this, event);
}

void Node::mouseDrag (const juce::MouseEvent& event)
{
    if (! canBeMoved)
        return;

    dragger.dragComponent (this, event, &constrainer);

    if (auto* parent = getParentComponent())
        parent->repaint();
}

void Node::mouseUp (const juce::MouseEvent&)
{
    if (canBeMoved && getBounds() != boundsBeforeDrag && onMoved != nullptr)
        onMoved (boundsBeforeDrag, getBounds());
}

void Node::paint (juce::Graphics& g)
{
    // A ring, not a disc, so the picture and the mesh lines stay visible through its middle.
    const auto ring = juce::Rectangle<float> (2.0f, 2.0f, (float)(getWidth() - 4), (float)(getHeight() - 4));

    g.setColour (juce::Colours::black);
    g.drawEllipse (ring, 4.0f);
    g.setColour (juce::Colours::white);
    g.drawEllipse (ring, 1.0f);
}

void Node::resized()
{
    keepWhollyInsideParent();
}

void Node::keepWhollyInsideParent()
{
    // Minimum on-screen amounts equal to the node's own size keep every pixel of it inside.
    constrainer.setMinimumOnscreenAmounts (getHeight(), getWidth(), getHeight(), getWidth());
}

} // namespace prismara
