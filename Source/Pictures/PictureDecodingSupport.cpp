#include "Pictures/PictureDecodingSupport.h"

namespace prismara
{

namespace
{
// The widest and tallest that JPEG and GIF can state; a longer side is no real picture.
constexpr int maximumSide = 65535;
} // namespace

DecodedPicture TooLarge (long long pixelLimit)
{
    return { {}, pixelLimit };
}

std::optional<DecodedPicture> SizeRefusal (long long width, long long height)
{
    if (width <= 0 || height <= 0 || width > maximumSide || height > maximumSide)
        return DecodedPicture{};

    if (width * height > maximumPicturePixels)
        return TooLarge (maximumPicturePixels);

    return std::nullopt;
}

long long WholePictureBytesAllowed (size_t fileBytes, long long decoderLimit)
{
    return std::max (0LL, std::min (decoderLimit, maximumPictureMemoryBytes - (long long)fileBytes));
}

} // namespace prismara
