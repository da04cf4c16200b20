/*
 * Turns Tri data into triangles once, at load, and paints from that list afterwards.
 */
#include "Guessing/GuesserComponent.h"

#include "Tri/MeshPainting.h"
#include "Tri/TriDataReading.h"

namespace prismara
{

GuesserComponent::GuesserComponent() = default;

GuesserComponent::~GuesserComponent() = default;

juce::String GuesserComponent::loadFromString (juce::String triData)
{
    auto read = ReadTriData (triData, getWidth(), getHeight());
    // Taken over even when an error comes back, so the previous triangles do not outlast a failed
    // load.
    triangles = std::move (read.triangles);
    repaint();
    return read.error;
}

void GuesserComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    for (const auto& entry : triangles)
    {
        g.setColour (entry.colour);
        PaintTriangle (g, entry.triangle);
    }
}

void GuesserComponent::resized() {}

} // namespace prismara
