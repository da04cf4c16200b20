#pragma once

#include "Geometry/TriangleGeometry.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace prismara
{

/** What a Tri data text came to: its triangles, or why it was refused. */
struct TriDataRead
{
    std::vector<ColouredTriangle> triangles; // empty when refused
    juce::String error;                      // empty, "Error parsing data" or "Data is too old to load"
};

/** Reads Tri data, whatever its bytes, into triangles in pixels of a width x height area, in
    the order of the data. A text that is not the format's JSON, has too many triangles, or
    holds a number that is no sensible coordinate or colour, is refused as "Error parsing
    data"; one whose version is not the format's as "Data is too old to load". */
TriDataRead ReadTriData (const juce::String& triData, int width, int height);

/** Whether juce::JSON::parse can read this text without harm. The parser recurses once per
    level of nesting, adds up the digits of integers and exponents without checking for
    overflow, and reads past the end of a text that ends in a minus sign or inside a character;
    texts that would lead it into any of these, and texts that are not valid UTF-8, are refused
    here, every other text is accepted. Reads nothing beyond the end of the text, whatever its
    bytes. */
bool JsonTextIsSafeToParse (const juce::String& text, int maximumNesting);

/** juce::var's int conversion, or nothing where that conversion is undefined behaviour (a
    double that is not a number or lies outside the range of int). */
std::optional<int> VarToInt (const juce::var& value);

/** juce::var's float conversion, or nothing where the result would not be a finite float (the
    conversion of a double beyond the float range is undefined behaviour). */
std::optional<float> VarToFiniteFloat (const juce::var& value);

} // namespace prismara
