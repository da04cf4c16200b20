#include "Guessing/GuesserComponent.h"

#include "Tri/MeshPainting.h"
#include "Tri/TriDataReading.h"
#include "common/TriFormat.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
constexpr auto parseError = "Error parsing data";
constexpr auto versionError = "Data is too old to load";

// Tri data is nested two levels deep; the JSON parser recurses once per level, so far deeper
// texts are refused before they can exhaust the stack.
constexpr int maximumNesting = 64;

// No Tri reaches beyond its own area (its fractions lie within 0 to 1). Coordinates further than
// this from the viewer's origin are refused: converting a product beyond the int range is
// undefined behaviour, and the software renderer's 24.8 fixed point overflows beyond 2^23.
constexpr float maximumCoordinate = 1.0e6f;

/** A fraction of the maker's width or height times the viewer's, in single precision,
    truncated; nothing when that is not a sensible pixel coordinate. */
std::optional<int> ScaledCoordinate (const juce::var& fraction, int viewerSize)
{
    const auto value = VarToFiniteFloat (fraction);

    if (! value)
        return std::nullopt;

    const auto pixels = *value * (float)viewerSize;

    if (! (std::abs (pixels) <= maximumCoordinate))
        return std::nullopt;

    return (int)pixels;
}

/** Whether the version element converts to the int 1; a value beyond the int range does not. */
bool IsVersionOne (const juce::var& version)
{
    const auto asInt = VarToInt (version);
    return asInt.has_value() && *asInt == TriFormat::version;
}
} // namespace

GuesserComponent::GuesserComponent() = default;

GuesserComponent::~GuesserComponent() = default;

juce::String GuesserComponent::loadFromString (juce::String triData)
{
    triangles.clear();
    const auto answer = readTriangles (triData);

    if (answer.isNotEmpty())
        triangles.clear();

    repaint();
    return answer;
}

juce::String GuesserComponent::readTriangles (const juce::String& triData)
{
    if (! JsonTextIsSafeToParse (triData, maximumNesting))
        return parseError;

    const auto parsed = juce::JSON::parse (triData);
    const auto* elements = parsed.getArray();

    if (elements == nullptr)
        return parseError;

    // An empty array has no version element; like any missing element it reads as 0.
    if (! IsVersionOne ((*elements)[0]))
        return versionError;

    const auto recordCount =
        std::count_if (elements->begin(), elements->end(), [] (const juce::var& element) { return element.isArray(); });

    // A larger Tri than the format admits would only make every paint crawl: a megabyte of
    // large triangles takes minutes.
    if (recordCount > TriFormat::maxTriangles)
        return parseError;

    for (const auto& element : *elements)
    {
        const auto* record = element.getArray();

        // The version, and anything else that is not a triangle record, is passed over.
        if (record == nullptr)
            continue;

        ColouredTriangle entry;

        for (int k = 0; k < 3; ++k)
        {
            // Missing numbers of a short record read as 0 (an out-of-range index gives a void var).
            const auto x = ScaledCoordinate ((*record)[2 * k], getWidth());
            const auto y = ScaledCoordinate ((*record)[2 * k + 1], getHeight());

            if (! x || ! y)
                return parseError;

            entry.triangle[(size_t)k] = { *x, *y };
        }

        const auto red = VarToInt ((*record)[6]);
        const auto green = VarToInt ((*record)[7]);
        const auto blue = VarToInt ((*record)[8]);

        if (! red || ! green || ! blue)
            return parseError;

        // Components outside 0 to 255 keep their low eight bits.
        entry.colour = juce::Colour ((juce::uint8)*red, (juce::uint8)*green, (juce::uint8)*blue);
        triangles.push_back (entry);
    }

    return {};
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
