#pragma once

#include "Communication/RequestFailure.h"
#include "Communication/TransferQueue.h"
#include "Pictures/CanvasFit.h"
#include "Pictures/PictureDecoding.h"

#include <juce_graphics/juce_graphics.h>

#include <variant>

namespace prismara
{

/** What one download or picture file came to: the picture, or why there is none. */
struct PictureResult
{
    enum class Failure
    {
        none,
        notAPicture,   // the bytes do not decode
        notFound,      // the server answered 404
        refused,       // the server answered another error status (statusCode)
        tooLarge,      // more than maxPictureBytes, or more pixels than pixelLimit
        notWebAddress, // the address, or a redirect, is not http, https or ftp
        notAFile,      // a path that is not a regular file
        noConnection,  // no response arrived whole (statusCode, cause)
    };

    juce::Image picture; // valid exactly when nothing failed
    Failure failure = Failure::none;
    int statusCode = 0;               // the last status received, 0 when none
    RequestFailure connectionFailure; // of noConnection: why no response arrived whole
    long long pixelLimit = 0;         // of a picture with too many pixels: the most one of its kind may have
    FittedCanvas fitted;              // what the picture's job made of it, when nothing failed
};

/** Downloads pictures from web addresses, or reads them from picture files, one after another
    on a worker thread, decodes them and does its user's job with them there, and reports each
    result on the message thread.

    Only http, https and ftp addresses are fetched, also after a redirect. Downloads and files
    report in the order they were started; those still queued when the downloader is destroyed
    report nothing.
*/
class ImageDownloader
{
public:
    using ResultHandler = std::function<void (PictureResult)>;

    /** Limits for pictures from anywhere: a large photo over a slow line still fits. */
    static constexpr int downloadDeadlineMs = 60000;
    static constexpr juce::int64 maxPictureBytes = maximumPictureMemoryBytes;

    /** Every picture that arrives is decoded for the job's size and handed to the job, both on
        the worker. */
    explicit ImageDownloader (PictureJob job);

    /** Queues a GET of the URL; on the message thread, onResult then receives the picture, or
        the failure that says why there is none. Returns at once. */
    void startDownload (juce::URL url, ResultHandler onResult);

    /** Queues the reading of a picture file, with the same caps and results as a download: a
        path that is not a regular file is notAFile. Returns at once. */
    void startLoading (juce::File file, ResultHandler onResult);

    /** Drops the downloads and files waiting and ends the one under way, none of which then
        reports: for a player who asked for another picture or left. Returns at once. */
    void cancelAll();

private:
    struct Download
    {
        std::variant<juce::URL, juce::File> source;
        ResultHandler onResult;
    };

    TransferQueue<Download> queue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageDownloader)
};

} // namespace prismara
