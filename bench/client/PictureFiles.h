#pragma once

#include <juce_graphics/juce_graphics.h>

namespace prismara
{

/** The picture formats that the client downloads, written as the web serves them. */
enum class PictureFileFormat
{
    png,
    jpeg,
    progressiveJpeg, // with 4:2:0 colours, as the others
    progressiveJpeg422,
    progressiveJpeg444,
    gif,
    webp,
    losslessWebp,
    transparentWebp
};

/** Writes the picture to the file in the format; a GIF with a fixed palette of 6 x 6 x 6
    colours, a JPEG or lossy WebP at quality 90, a JPEG with 4:2:0 colours unless the format says
    otherwise, a transparent WebP with every pixel at alpha 200. */
void WritePictureFile (const juce::Image& picture, PictureFileFormat format, const juce::File& file);

} // namespace prismara
