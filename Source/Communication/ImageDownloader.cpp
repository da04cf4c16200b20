#include "Communication/ImageDownloader.h"

#include "Communication/PictureDecoding.h"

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

ImageDownloader::Report ImageDownloader::perform (std::pair<juce::URL, std::pair<ImageHandler, MessageHandler>> entry)
{
    using Outcome = HttpTransport::Response::Outcome;
    const auto response = transport.get (entry.first);
    juce::Image picture;
    juce::String message;

    if (response.outcome == Outcome::complete)
        picture =
            DecodePicture (response.body.getData(), response.body.getSize(), smallestUsefulWidth, smallestUsefulHeight);

    if (picture.isValid())
        message = "Succes";
    else if (response.outcome == Outcome::complete || response.outcome == Outcome::tooLarge ||
             response.outcome == Outcome::refusedScheme)
        message = "Sorry, couldn't load URL as an Image, please try another one.";
    else
        message = connectionFailure (response.statusCode);

    return [callbacks = std::move (entry.second), picture, message]
    {
        if (picture.isValid())
            callbacks.first (picture);

        callbacks.second (message);
    };
}
