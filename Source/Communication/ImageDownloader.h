#pragma once

#include "Communication/TransferQueue.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <variant>

/** Downloads pictures from web addresses, or reads them from picture files, one after another
    on a worker thread, decodes them there, and reports each on the message thread: the picture
    and then "Succes", or only a message that says why there is no picture.

    Only http, https and ftp addresses are fetched, also after a redirect. Downloads and files
    report in the order they were started; those still queued when the downloader is destroyed
    report nothing.
*/
class ImageDownloader
    : public TransferQueue<std::pair<std::variant<juce::URL, juce::File>,
                                     std::pair<std::function<void (juce::Image)>, std::function<void (juce::String)>>>>
{
public:
    using ImageHandler = std::function<void (juce::Image)>;
    using MessageHandler = std::function<void (juce::String)>;

    /** Limits for pictures from anywhere: a large photo over a slow line still fits. */
    static constexpr int downloadDeadlineMs = 60000;
    static constexpr juce::int64 maxPictureBytes = 64 << 20;

    /** The mesh editor's canvas: a picture is reduced while it is decoded (on the worker), but
        never below its fit into this, so the message thread only ever gets a small picture. */
    static constexpr int smallestUsefulWidth = 640;
    static constexpr int smallestUsefulHeight = 480;

    ImageDownloader();
    ~ImageDownloader() override;

    /** Queues a GET of the URL. On the message thread, callbacks.first then receives the
        picture and callbacks.second "Succes"; or, without a picture, callbacks.second alone
        receives "Sorry, couldn't load URL as an Image, please try another one." (the reply
        was not a picture, or too large, or the address is not http, https or ftp) or
        "Failed to connect, status code = N". Returns at once. */
    void startDownload (juce::URL url, std::pair<ImageHandler, MessageHandler> callbacks);

    /** Queues the reading of a picture file, with the same caps and callbacks as a download: a
        file that is not a regular file, is larger than maxPictureBytes or does not decode gives
        "Sorry, couldn't load URL as an Image, please try another one." Returns at once. */
    void startLoading (juce::File file, std::pair<ImageHandler, MessageHandler> callbacks);

private:
    using Outcome = std::pair<juce::Image, juce::String>;

    Report
    perform (std::pair<std::variant<juce::URL, juce::File>, std::pair<ImageHandler, MessageHandler>> entry) override;
    Outcome fetch (const juce::URL&);
    Outcome fetch (const juce::File&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageDownloader)
};
