#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace prismara
{

/** Finds where mesh nodes do the most good on a picture: its strongest corners first (the
    smaller eigenvalue of the local gradient structure, as Shi and Tomasi rank them), then its
    strongest edges, every point at least a spacing away from the others and from the points
    already taken, so that the nodes spread over the whole picture instead of crowding on its
    busiest part. Where the picture runs out of detail the spacing shrinks until the count is
    reached. Returns at most count points inside the area, strongest first. */
std::vector<juce::Point<int>> StrongestPicturePoints (const juce::Image& picture, int count, juce::Rectangle<int> area,
                                                      const std::vector<juce::Point<int>>& alreadyTaken);

} // namespace prismara
