#include "PictureComparison.h"

#include <cmath>

namespace prismara
{

// Over every pixel of the two pictures, each channel an equal share of the error.
double Psnr (const juce::Image& a, const juce::Image& b)
{
    double squaredErrors = 0.0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);

            for (const auto difference :
                 { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue() })
                squaredErrors += (double)(difference * difference);
        }

    const auto meanSquaredError = squaredErrors / (3.0 * a.getWidth() * a.getHeight());
    return 10.0 * std::log10 (255.0 * 255.0 / meanSquaredError);
}

} // namespace prismara
