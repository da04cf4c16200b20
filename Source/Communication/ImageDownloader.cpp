#include "Communication/ImageDownloader.h"

#include "Communication/PictureDecoding.h"

#include <filesystem>

namespace
{
const juce::String succeeded{ "Succes" };
const juce::String notAPicture{ "Sorry, couldn't load URL as an Image, please try another one." };

/** The refusal, with why there is no picture after it. */
juce::String NoPicture (const juce::String& cause)
{
    return notAPicture + " (" + cause + ")";
}

const juce::String tooLarge = "larger than " + juce::String (ImageDownloader::maxPictureBytes >> 20) + " MB";
} // namespace

ImageDownloader::ImageDownloader()
    : TransferQueue ("ImageDownloader", downloadDeadlineMs, maxPictureBytes,
                     // Many picture hosts refuse clients that do not say what they are and want.
                     { "Accept: image/webp,image/png,image/jpeg,image/gif,*/*;q=0.1" })
{
}

ImageDownloader::~ImageDownloader()
{
    stopWorker();
}

void ImageDownloader::startDownload (juce::URL url, std::pair<ImageHandler, MessageHandler> callbacks)
{
    enqueue ({ std::move (url), std::move (callbacks) });
}

void ImageDownloader::startLoading (juce::File file, std::pair<ImageHandler, MessageHandler> callbacks)
{
    enqueue ({ std::move (file), std::move (callbacks) });
}

void ImageDownloader::cancelAll()
{
    dropAll();
}

ImageDownloader::Report
ImageDownloader::perform (std::pair<std::variant<juce::URL, juce::File>, std::pair<ImageHandler, MessageHandler>> entry)
{
    auto [picture, message] = std::visit ([this] (const auto& source) { return fetch (source); }, entry.first);

    return [callbacks = std::move (entry.second), picture = std::move (picture), message = std::move (message)]
    {
        if (picture.isValid())
            callbacks.first (picture);

        callbacks.second (message);
    };
}

ImageDownloader::Outcome ImageDownloader::fetch (const juce::URL& url)
{
    using Transfer = HttpTransport::Response::Outcome;
    const auto response = transport.get (url);
    juce::Image picture;

    if (response.outcome == Transfer::complete)
        picture =
            DecodePicture (response.body.getData(), response.body.getSize(), smallestUsefulWidth, smallestUsefulHeight);

    if (picture.isValid())
        return { picture, succeeded };

    switch (response.outcome)
    {
    case Transfer::complete:
        if (response.statusCode == 404)
            return { {}, NoPicture ("not found, 404") };
        if (response.statusCode >= 400)
            return { {}, NoPicture ("the server answered " + juce::String (response.statusCode)) };
        return { {}, NoPicture ("not a picture") };
    case Transfer::tooLarge:
        return { {}, NoPicture (tooLarge) };
    case Transfer::refusedScheme:
        return { {}, NoPicture ("not an http, https or ftp address") };
    default:
        return { {}, connectionFailure (response) };
    }
}

ImageDownloader::Outcome ImageDownloader::fetch (const juce::File& file)
{
    // Devices and pipes could be read without end; only a plain file of a picture's size is.
    std::error_code error;
    const std::filesystem::path path (file.getFullPathName().toStdString());
    juce::MemoryBlock bytes;

    if (! std::filesystem::is_regular_file (path, error))
        return { {}, NoPicture ("not a file") };

    if (file.getSize() <= maxPictureBytes)
        if (juce::FileInputStream stream (file); stream.openedOk())
            stream.readIntoMemoryBlock (bytes, (ssize_t)maxPictureBytes + 1);

    // A file that grew past the cap while it was read is refused too.
    if (file.getSize() > maxPictureBytes || bytes.getSize() > (size_t)maxPictureBytes)
        return { {}, NoPicture (tooLarge) };

    const auto picture = DecodePicture (bytes.getData(), bytes.getSize(), smallestUsefulWidth, smallestUsefulHeight);

    if (picture.isValid())
        return { picture, succeeded };

    return { {}, NoPicture ("not a picture") };
}
