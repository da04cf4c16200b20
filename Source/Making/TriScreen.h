#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Communication/DatabaseCommunication.h"
#include "Communication/ImageDownloader.h"
#include "Making/ShapeShifter.h"

#include <functional>

class ScreenOwner;

/** The screen on which a player makes a Tri: it asks for a subject, opens the image search
    for it, downloads a picture into the mesh editor, switches between editing and preview,
    and uploads the Tri. */
class TriScreen : public juce::Component, public juce::Button::Listener
{
public:
    /** Opens a web address in the player's browser; returns whether it did. */
    using BrowserOpener = std::function<bool (const juce::URL&)>;

    explicit TriScreen (ScreenOwner* owner);
    ~TriScreen() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Asks the server for a new subject; the editor goes back to its instructions when the
        reply arrives. Nothing else is reset between Tris. */
    void newSubject();

    /** Uploads the mesh over the current picture as the Tri for the current subject. */
    void send();

    /** Back to the user screen; requests under way still finish. */
    void goBack();

    /** Replaces the system browser that the image search opens in; tests catch the address so. */
    void setBrowserOpener (BrowserOpener opener);

private:
    void searchForPictures();
    void downloadPicture();
    void switchMode();
    void handleSubjectReply (const juce::String& reply);
    void handleUploadReply (const juce::String& reply);

    juce::String subject;
    int subjectId = 0;
    ScreenOwner* owner;
    juce::Image background;
    ShapeShifter shapeShifter{ 640, 480 };
    ImageDownloader imageDownloader;
    DatabaseCommunication database;
    juce::Label subjectLabel;
    juce::TextButton searchButton{ "Search on Google Images" };
    juce::TextButton downloadButton{ "Download Image" };
    juce::TextEditor urlEditor;
    juce::Label statusLabel;
    juce::TextButton uploadButton{ "Upload Tri" };
    juce::TextButton previewButton{ "Preview" };
    juce::TextButton backButton{ "Go Back" };
    BrowserOpener openInBrowser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriScreen)
};
