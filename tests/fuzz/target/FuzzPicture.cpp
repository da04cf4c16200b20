// libFuzzer target: any bytes given to the picture decoder, as a download may deliver them, are
// decoded or refused without crashing, undefined behaviour or an allocation beyond the size limit,
// both at full size and reduced towards the editor's size.
#include "Pictures/PictureDecoding.h"

#include <cstdint>
#include <cstdlib>

using namespace prismara;

namespace
{
void CheckDecoded (const DecodedPicture& decoded)
{
    const auto& picture = decoded.picture;

    // A picture or a refusal, never both.
    if (picture.isValid() && decoded.pixelLimit != 0)
        std::abort();

    if (! picture.isValid())
        return;

    if ((long long)picture.getWidth() * picture.getHeight() > maximumPicturePixels)
        std::abort();

    // Every pixel is there to be read.
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    volatile juce::uint8 sink = 0;

    for (int y = 0; y < pixels.height; ++y)
        sink = sink ^ pixels.getLinePointer (y)[pixels.pixelStride * pixels.width - 1];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    CheckDecoded (DecodePicture (data, size));
    CheckDecoded (DecodePicture (data, size, 640, 480));
    return 0;
}
