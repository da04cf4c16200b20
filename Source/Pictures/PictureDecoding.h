#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace prismara
{

/** The largest picture decoded, in pixels: phone cameras reach about 50 megapixels. */
constexpr long long maximumPicturePixels = 64'000'000;

/** The most that a picture's file and what its decoder keeps of the whole picture may take
    together, as the file is held while it is decoded: so no picture takes more than this and
    the few MiB of its reduced copy. Also the largest file a picture may come in. */
constexpr long long maximumPictureMemoryBytes = 56 << 20;

/** A decoded picture, or nothing and why. */
struct DecodedPicture
{
    juce::Image picture; // null when refused
    /** Of a picture refused for its size: the most pixels a picture of its kind may have. 0 when
        there is a picture, or the bytes are no picture that can be decoded. */
    long long pixelLimit = 0;
};

/** Decodes a picture held in memory: PNG, JPEG, GIF or WebP, recognised from its bytes.
    Returns no picture when the bytes are not a picture that can be decoded safely: an unknown
    format, a damaged or cut-off file, a side of zero or over 65535, or an animated WebP; or,
    with the pixel limit that it passed, a picture too large, which is known from the header
    before any pixel is allocated: more than maximumPicturePixels, or a lossless or transparent
    WebP whose decoder's whole-picture buffer would take more than a photo does, or, with the
    file, more than maximumPictureMemoryBytes. A JPEG in several scans (a progressive one above
    all) is decoded up to maximumPicturePixels, with libjpeg's buffer of all its coefficients
    for the time of the decode. Of an animated GIF the first picture is shown.

    The picture comes back as JUCE draws it: ARGB, premultiplied, when it has transparency, RGB
    otherwise. When a box is given, the picture is reduced while it is decoded, as far as it
    stays at least as large as its fit into the box (reaching the box's width or its height):
    a JPEG by TurboJPEG's nearest scale, a WebP by libwebp's scaling, a PNG or GIF by averaging
    blocks of pixels as the rows arrive. So a large picture never exists at full size, and the
    memory taken is bounded whatever the picture's size. Without a box it is decoded whole.

    Safe to call on any thread; the bytes may come from anywhere. */
DecodedPicture DecodePicture (const void* data, size_t numBytes, int boxWidth = 0, int boxHeight = 0);

} // namespace prismara
