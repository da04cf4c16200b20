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
    // The picture of the ring is made for one screen pixel per pixel; on a scaled display the
    // ring is drawn as it is, so that it stays sharp.
    if (ring.isValid() && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f)
        g.drawImageAt (ring, 0, 0);
    else
        drawRing (g);
}

void Node::drawRing (juce::Graphics& g) const
{
    // A ring, not a disc, so the picture and the mesh lines stay visible through its middle.
    const auto area = juce::Rectangle<float> (2.0f, 2.0f, (float)(getWidth() - 4), (float)(getHeight() - 4));

    g.setColour (juce::Colours::black);
    g.drawEllipse (area, 4.0f);
    g.setColour (juce::Colours::white);
    g.drawEllipse (area, 1.0f);
}

void Node::resized()
{
    keepWhollyInsideParent();
    ring = {};

    if (getWidth() > 0 && getHeight() > 0)
    {
        ring = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g (ring);
        drawRing (g);
    }
}

void Node::keepWhollyInsideParent()
{
    // Minimum on-screen amounts equal to the node's own size keep every pixel of it inside.
    constrainer.setMinimumOnscreenAmounts (getHeight(), getWidth(), getHeight(), getWidth());
}

} // namespace prismara
