#pragma once

#include "Pictures/PictureDecoding.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

namespace prismara
{

// What the format decoders share. Internal to the Pictures layer.

// The decoders write JUCE's pixels directly, as blue, green, red (and alpha) bytes.
static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2,
               "RGB pixels are expected as blue, green, red bytes");
static_assert (juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2 &&
                   juce::PixelARGB::indexA == 3,
               "ARGB pixels are expected as blue, green, red, alpha bytes");

DecodedPicture TooLarge (long long pixelLimit);

/** The refusal of a picture of this size, if it is refused: no picture for a side of zero or
    longer than JPEG and GIF can state, too large for more than maximumPicturePixels. */
std::optional<DecodedPicture> SizeRefusal (long long width, long long height);

/** What a decoder may keep of the whole picture beside a file of this size: its own limit, but
    never so much that the two together pass maximumPictureMemoryBytes. */
long long WholePictureBytesAllowed (size_t fileBytes, long long decoderLimit);

/** A file held in memory, read from the start by a decoder's callback. */
struct MemorySource
{
    const juce::uint8* bytes;
    size_t numBytes;
    size_t position = 0;

    /** Copies up to length bytes to out; returns how many there were. */
    size_t read (void* out, size_t length)
    {
        const auto count = std::min (length, numBytes - position);
        std::memcpy (out, bytes + position, count);
        position += count;
        return count;
    }
};

} // namespace prismara
