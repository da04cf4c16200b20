#pragma once

#include "Communication/TransferQueue.h"

#include <juce_graphics/juce_graphics.h>

#include <variant>

/** What one download or picture file came to: the picture, or why there is none. */
struct PictureResult
{
    enum class Failure
    {
        none,
        notAPicture,  // the bytes do not decode, or are too many, or the address is not http, https or ftp
        noConnection, // no response arrived whole
    };

    juce::Image picture; // valid exactly when nothing failed
    Failure failure = Failure::none;
    int statusCode = 0; // of a failed connection: the last status received, 0 when none
};

/** Downloads pictures from web addresses, or reads them from picture files, one after another
    on a worker thread, decodes them there, and reports each result on the message thread.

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
    static constexpr juce::int64 maxPictureBytes = 64 << 20;

    /** A picture is reduced while it is decoded, on the worker, but never below its fit into
        smallestUsefulSize, so the message thread only ever gets a small picture. */
    explicit ImageDownloader (juce::Point<int> smallestUsefulSize);

    /** Queues a GET of the URL; on the message thread, onResult then receives the picture, or
        notAPicture (the reply was not a picture, or too large, or the address is not http,
        https or ftp), or noConnection with the status code. Returns at once. */
    void startDownload (juce::URL url, ResultHandler onResult);

    /** Queues the reading of a picture file, with the same caps and results as a download: a
        file that is not a regular file, is larger than maxPictureBytes or does not decode is
        notAPicture. Returns at once. */
    void startLoading (juce::File file, ResultHandler onResult);

private:
    struct Download
    {
        std::variant<juce::URL, juce::File> source;
        ResultHandler onResult;
    };

    TransferQueue<Download> queue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageDownloader)
};
