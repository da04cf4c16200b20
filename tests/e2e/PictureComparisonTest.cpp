#include "PictureComparison.h"

#include <gtest/gtest.h>

#include <cmath>

namespace prismara
{

namespace
{
juce::Image Black()
{
    return juce::Image (juce::Image::RGB, 20, 20, true);
}

// One triangle whose sides run along the top and the left and across the upper left quarter.
const std::vector<ColouredTriangle> corner{ { { juce::Point<int> (0, 0), { 10, 0 }, { 0, 10 } }, juce::Colours::red } };

TEST (PictureComparison, EqualPicturesAgreeEverywhere)
{
    const auto agreement = PictureComparison::compare (Black(), Black(), corner);
    EXPECT_EQ (agreement.edgePixels + agreement.innerPixels, 400);
    EXPECT_GT (agreement.edgePixels, 0);
    EXPECT_EQ (agreement.pixelsDiffering, 0);
    EXPECT_EQ (agreement.innerPixelsDiffering, 0);
    EXPECT_TRUE (std::isinf (agreement.psnr));
}

TEST (PictureComparison, CountsDifferencesNearEdgesApartAndAllowsTheTolerance)
{
    auto other = Black();
    other.setPixelAt (15, 15, juce::Colour (0, 3, 0));     // inside, beyond the tolerance
    other.setPixelAt (16, 5, juce::Colour (2, 2, 2));      // inside, within it
    other.setPixelAt (5, 0, juce::Colour (255, 255, 255)); // on the top side

    const auto agreement = PictureComparison::compare (Black(), other, corner);
    EXPECT_EQ (agreement.pixelsDiffering, 2);
    EXPECT_EQ (agreement.innerPixelsDiffering, 1);
    EXPECT_EQ (agreement.largestInnerDifference, 3);
}

TEST (PictureComparison, PsnrIsTheRatioOfTheLargestLevelToTheMeanSquaredDifference)
{
    auto other = Black();
    other.setPixelAt (15, 15, juce::Colours::white);

    // One of 400 pixels differs by 255 in each channel: 10 log10 (400) dB.
    EXPECT_NEAR (PictureComparison::compare (Black(), other, corner).psnr, 10.0 * std::log10 (400.0), 1e-9);
}
} // namespace

} // namespace prismara
