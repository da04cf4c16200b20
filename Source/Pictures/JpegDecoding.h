#pragma once

#include "Pictures/PictureDecoding.h"

#include <cstddef>

namespace prismara
{

/** Decodes a JPEG with TurboJPEG, as DecodePicture describes. Internal to the Pictures layer. */
DecodedPicture DecodeJpeg (const juce::uint8* bytes, size_t numBytes, int boxWidth, int boxHeight);

} // namespace prismara
