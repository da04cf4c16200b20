/*
 * Turns a web address or a picture file into a decoded picture plus what the job made of it. Both
 * start methods put an entry on one queue, whose worker picks the Fetch overload that matches the
 * entry's source. Each overload first rules out what its source can get wrong, then hands the
 * bytes to Decoded. Failures travel as values in PictureResult, so the handler is told either of a
 * picture or of a reason.
 */
#include "Communication/ImageDownloader.h"

#include "Pictures/PictureDecoding.h"

#include <filesystem>

namespace prismara
{

namespace
{
PictureResult Decoded (const juce::MemoryBlock& bytes, const PictureJob& job)
{
    auto decoded = DecodePicture (bytes.getData(), bytes.getSize(), job.size.x, job.size.y);

    // Comes before the validity check, so that too many pixels are reported as tooLarge, with the
    // limit, rather than as notAPicture.
    if (decoded.pixelLimit > 0)
        return { {}, PictureResult::Failure::tooLarge, 0, {}, decoded.pixelLimit };

    if (! decoded.picture.isValid())
        return { {}, PictureResult::Failure::notAPicture };

    // The job needs the picture before the next line moves it away.
    auto prepared = job.prepare (decoded.picture);
    return { std::move (decoded.picture), PictureResult::Failure::none, 0, {}, 0, std::move (prepared) };
}

PictureResult Fetch (const juce::URL& url, HttpTransport& transport, const PictureJob& job)
{
    using Transfer = HttpTransport::Response::Outcome;
    const auto response = transport.get (url);

    switch (response.outcome)
    {
    case Transfer::complete:
        // A 404 is told apart from other error statuses: 403 or 500 gives refused, while 200 goes
        // on to the decoder.
        if (response.statusCode == 404)
            return { {}, PictureResult::Failure::notFound, response.statusCode };
        if (response.statusCode >= 400)
            return { {}, PictureResult::Failure::refused, response.statusCode };
        return Decoded (response.body, job);
    case Transfer::tooLarge:
        return { {}, PictureResult::Failure::tooLarge, response.statusCode };
    case Transfer::refusedScheme:
        return { {}, PictureResult::Failure::notWebAddress };
    // Failed and cancelled transfers both end here, with the deadline the queue was built with.
    default:
        return { {},
                 PictureResult::Failure::noConnection,
                 response.statusCode,
                 RequestFailure::of (response, ImageDownloader::downloadDeadlineMs) };
    }
}

PictureResult Fetch (const juce::File& file, HttpTransport&, const PictureJob& job)
{
    // Devices and pipes could be read without end; only a plain file of a picture's size is.
    std::error_code error;
    const std::filesystem::path path (file.getFullPathName().toStdString());
    juce::MemoryBlock bytes;

    if (! std::filesystem::is_regular_file (path, error))
        return { {}, PictureResult::Failure::notAFile };

    // Reading stops one byte past the cap, enough to show below that the file is too long. A file
    // that does not open leaves the block empty and still goes to the decoder.
    if (file.getSize() <= ImageDownloader::maxPictureBytes)
        if (juce::FileInputStream stream (file); stream.openedOk())
            stream.readIntoMemoryBlock (bytes, (ssize_t)ImageDownloader::maxPictureBytes + 1);

    // A file that grew past the cap while it was read is refused too.
    if (file.getSize() > ImageDownloader::maxPictureBytes || bytes.getSize() > (size_t)ImageDownloader::maxPictureBytes)
        return { {}, PictureResult::Failure::tooLarge };

    return Decoded (bytes, job);
}
} // namespace

ImageDownloader::ImageDownloader (PictureJob job)
    : queue ("ImageDownloader", downloadDeadlineMs, maxPictureBytes,
             [job = std::move (job)] (Download download, HttpTransport& transport) -> TransferQueue<Download>::Report
             {
                 auto result =
                     std::visit ([&] (const auto& source) { return Fetch (source, transport, job); }, download.source);
                 // Runs after this call has returned, so it owns the handler and the result.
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
