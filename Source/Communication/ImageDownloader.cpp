#include "Communication/ImageDownloader.h"

#include "Pictures/PictureDecoding.h"

#include <filesystem>

namespace prismara
{

namespace
{
PictureResult Decoded (const juce::MemoryBlock& bytes, juce::Point<int> canvasSize)
{
    auto decoded = DecodePicture (bytes.getData(), bytes.getSize(), canvasSize.x, canvasSize.y);

    if (decoded.pixelLimit > 0)
        return { {}, PictureResult::Failure::tooLarge, 0, {}, decoded.pixelLimit };

    if (! decoded.picture.isValid())
        return { {}, PictureResult::Failure::notAPicture };

    auto fitted = FitOntoCanvas (decoded.picture, canvasSize.x, canvasSize.y);
    return { std::move (decoded.picture), PictureResult::Failure::none, 0, {}, 0, std::move (fitted) };
}

PictureResult Fetch (const juce::URL& url, HttpTransport& transport, juce::Point<int> canvasSize)
{
    using Transfer = HttpTransport::Response::Outcome;
    const auto response = transport.get (url);

    switch (response.outcome)
    {
    case Transfer::complete:
        if (response.statusCode == 404)
            return { {}, PictureResult::Failure::notFound, response.statusCode };
        if (response.statusCode >= 400)
            return { {}, PictureResult::Failure::refused, response.statusCode };
        return Decoded (response.body, canvasSize);
    case Transfer::tooLarge:
        return { {}, PictureResult::Failure::tooLarge, response.statusCode };
    case Transfer::refusedScheme:
        return { {}, PictureResult::Failure::notWebAddress };
    default:
        return { {}, PictureResult::Failure::noConnection, response.statusCode, response.cause };
    }
}

PictureResult Fetch (const juce::File& file, HttpTransport&, juce::Point<int> canvasSize)
{
    // Devices and pipes could be read without end; only a plain file of a picture's size is.
    std::error_code error;
    const std::filesystem::path path (file.getFullPathName().toStdString());
    juce::MemoryBlock bytes;

    if (! std::filesystem::is_regular_file (path, error))
        return { {}, PictureResult::Failure::notAFile };

    if (file.getSize() <= ImageDownloader::maxPictureBytes)
        if (juce::FileInputStream stream (file); stream.openedOk())
            stream.readIntoMemoryBlock (bytes, (ssize_t)ImageDownloader::maxPictureBytes + 1);

    // A file that grew past the cap while it was read is refused too.
    if (file.getSize() > ImageDownloader::maxPictureBytes || bytes.getSize() > (size_t)ImageDownloader::maxPictureBytes)
        return { {}, PictureResult::Failure::tooLarge };

    return Decoded (bytes, canvasSize);
}
} // namespace

ImageDownloader::ImageDownloader (juce::Point<int> canvasSize)
    : queue ("ImageDownloader", downloadDeadlineMs, maxPictureBytes,
             [canvasSize] (Download download, HttpTransport& transport) -> TransferQueue<Download>::Report
             {
                 auto result = std::visit ([&] (const auto& source) { return Fetch (source, transport, canvasSize); },
                                           download.source);
                 return [onResult = std::move (download.onResult), result = std::move (result)] { onResult (result); };
             },
             // Many picture hosts refuse clients that do not say what they are and want.
             { "Accept: image/webp,image/png,image/jpeg,image/gif,*/*;q=0.1" })
{
}

void ImageDownloader::startDownload (juce::URL url, ResultHandler onResult)
{
    queue.enqueue ({ std::move (url), std::move (onResult) });
}

void ImageDownloader::startLoading (juce::File file, ResultHandler onResult)
{
    queue.enqueue ({ std::move (file), std::move (onResult) });
}

void ImageDownloader::cancelAll()
{
    queue.dropAll();
}

} // namespace prismara
