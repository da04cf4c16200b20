#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** The largest picture decoded, in pixels: phone cameras reach about 50 megapixels. */
constexpr long long maximumPicturePixels = 64'000'000;

/** Decodes a picture held in memory: PNG, JPEG, GIF or WebP, recognised from its bytes.
    Returns a null image when the bytes are not a picture that can be decoded safely: an unknown
    format, a damaged or cut-off file, a size of zero or over maximumPicturePixels (read from the
    header before any pixel is allocated), or an animated WebP. Of an animated GIF the first
    picture is shown.

    The picture comes back as JUCE draws it: ARGB, premultiplied, when it has transparency, RGB
    otherwise. When a smallest useful size is given, a JPEG is reduced in the decoder by the
    largest factor that still leaves it at least that wide and that high; pictures in the other
    formats, and JPEGs already smaller, are decoded at full size.

    Safe to call on any thread; the bytes may come from anywhere. */
juce::Image DecodePicture (const void* data, size_t numBytes, int smallestUsefulWidth = 0,
                           int smallestUsefulHeight = 0);
