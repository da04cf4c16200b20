#include "Pictures/CanvasFit.h"

#include <algorithm>

namespace prismara
{

namespace
{
/** Halves the picture, averaging each 2 x 2 block, while it stays at least twice the target
    size both ways. JUCE's resampler reads only 2 x 2 source pixels for each target pixel, so a
    photo shrunk to a fraction of its size in one step would alias. */
juce::Image HalvedTowards (juce::Image picture, int targetWidth, int targetHeight)
{
    while (picture.getWidth() >= 2 * targetWidth && picture.getHeight() >= 2 * targetHeight)
        picture =
            picture.rescaled (picture.getWidth() / 2, picture.getHeight() / 2, juce::Graphics::highResamplingQuality);

    return picture;
}

/** The canvas blurred at half size and brought back to its own size. */
juce::Image BlurredCopy (const juce::Image& canvas)
{
    auto half = canvas.rescaled (std::max (1, canvas.getWidth() / 2), std::max (1, canvas.getHeight() / 2),
                                 juce::Graphics::mediumResamplingQuality);

    juce::ImageConvolutionKernel kernel (10);
    kernel.createGaussianBlur (5.0f);
    kernel.applyToImage (half, half, half.getBounds());

    return half.rescaled (canvas.getWidth(), canvas.getHeight(), juce::Graphics::mediumResamplingQuality);
}
} // namespace

FittedCanvas FitOntoCanvas (juce::Image picture, int width, int height)
{
    const auto hRatio = (float)picture.getHeight() / (float)height;
    const auto wRatio = (float)picture.getWidth() / (float)width;
    const auto scale = wRatio > hRatio ? wRatio : hRatio;

    // A picture far wider or taller than the canvas still keeps a row or column of pixels.
    const auto fittedWidth = std::max (1, (int)((float)picture.getWidth() / scale));
    const auto fittedHeight = std::max (1, (int)((float)picture.getHeight() / scale));
    const auto fitted = HalvedTowards (std::move (picture), fittedWidth, fittedHeight)
                            .rescaled (fittedWidth, fittedHeight, juce::Graphics::highResamplingQuality);

    juce::Image canvas (juce::Image::RGB, width, height, false);
    {
        juce::Graphics g (canvas);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (fitted, width / 2 - fittedWidth / 2, height / 2 - fittedHeight / 2);
    }

    auto blurred = BlurredCopy (canvas);
    return { std::move (canvas), std::move (blurred) };
}

} // namespace prismara
