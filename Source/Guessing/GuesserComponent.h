#pragma once

#include "Geometry/TriangleGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace prismara
{

/** Shows another player's Tri: its coloured triangles, opaque, on black, exactly as the maker
    saw them in the editor's preview. The triangles are scaled to the viewer's size when the Tri
    data is loaded and keep those pixel coordinates afterwards. */
class GuesserComponent : public juce::Component
{
public:
    GuesserComponent();
    ~GuesserComponent() override;

    /** Replaces the shown Tri by the one in this Tri data, scaled to the viewer's current size,
        and repaints. Returns an empty text on success; otherwise "Error parsing data" or "Data
        is too old to load", and the viewer is left empty. */
    juce::String loadFromString (juce::String triData);

    /** The loaded triangles in viewer pixels, in the order of the Tri data. */
    const std::vector<ColouredTriangle>& getLoadedTriangles() const noexcept { return triangles; }

    void paint (juce::Graphics&) override;

    /** Does nothing: the triangles keep the coordinates of the last load. */
    void resized() override;

private:
    std::vector<ColouredTriangle> triangles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuesserComponent)
};

} // namespace prismara
