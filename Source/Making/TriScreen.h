#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ScreenSupport/ReplacingTextEditor.h"
#include "Communication/DatabaseCommunication.h"
#include "Communication/ImageDownloader.h"
#include "Making/ShapeShifter.h"
#include "Tri/TriCanvas.h"

#include <functional>

namespace prismara
{

class ScreenOwner;

/** The screen on which a player makes a Tri: it asks for a subject, opens the image search
    for it, downloads a picture into the mesh editor, switches between editing and preview,
    and uploads the Tri.

    Besides the address box, a picture comes in from a file or an address dropped on the screen,
    an address pasted with Ctrl+V while the editor has the focus, or a file chosen with "Open
    Picture File" or Ctrl+O; all go through the same downloader and messages. */
class TriScreen : public juce::Component,
                  public juce::Button::Listener,
                  public juce::TextEditor::Listener,
                  public juce::FileDragAndDropTarget,
                  public juce::TextDragAndDropTarget
{
public:
    /** Opens a web address in the player's browser; returns whether it did. */
    using BrowserOpener = std::function<bool (const juce::URL&)>;

    /** Asks the player for a picture file and calls back with it, later, unless cancelled. */
    using FileAsker = std::function<void (std::function<void (const juce::File&)>)>;

    explicit TriScreen (ScreenOwner* owner);
    ~TriScreen() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Return in the address box downloads, as "Download Image" does. */
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    /** Ctrl+V downloads the address on the clipboard, Ctrl+O asks for a picture file; the
        editor's keys (Space, F, ...) reach the editor wherever the keys are but in a text box. */
    bool keyPressed (const juce::KeyPress&) override;

    /** A file manager drops paths; a browser drops a picture's address the same way. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Text dragged from another program: an address to download. */
    bool isInterestedInTextDrag (const juce::String& text) override;
    void textDropped (const juce::String& text, int x, int y) override;

    /** Asks the server for a new subject; the editor goes back to its instructions when the
        reply arrives. Nothing else is reset between Tris. */
    void newSubject();

    /** Uploads the mesh over the current picture as the Tri for the current subject; only once
        the subject has arrived and a picture is in the editor. */
    void send();

    /** Back to the user screen; requests under way still finish. */
    void goBack();

    /** Replaces the system browser that the image search opens in; tests catch the address so. */
    void setBrowserOpener (BrowserOpener opener);

    /** Replaces the file chooser that "Open Picture File" and Ctrl+O show; tests answer so. */
    void setFileAsker (FileAsker asker);

private:
    void searchForPictures();
    void downloadPicture();
    void downloadFrom (const juce::String& address);
    void openPicture (const juce::String& pathOrAddress);
    void askForPictureFile();
    ImageDownloader::ResultHandler showPictureResult();
    void switchMode();
    void showMode();
    void enableWhatIsReady();
    void handleSubjectReply (const juce::String& reply);
    void handleUploadReply (const juce::String& reply);

    juce::String subject;
    int subjectId = 0;
    bool subjectArrived = false; // for the Tri under way: the search and the upload wait for it
    juce::String uploadId;       // made when the subject arrives; sent with every upload of this Tri
    ScreenOwner* owner;
    juce::Image background;
    ShapeShifter shapeShifter{ TriCanvas::width, TriCanvas::height };
    ImageDownloader imageDownloader{ { TriCanvas::width, TriCanvas::height } };
    DatabaseCommunication database;
    juce::Label subjectLabel;
    juce::TextButton searchButton{ "Search on Google Images" };
    juce::TextButton downloadButton{ "Download Image" };
    ReplacingTextEditor urlEditor;
    juce::Label statusLabel;
    juce::TextButton uploadButton{ "Upload Tri" };
    juce::TextButton previewButton{ "Preview" };
    juce::TextButton backButton{ "Go Back" };
    juce::TextButton openButton{ "Open Picture File" };
    ReplacingTextEditor searchAddressBox; // the image search's address, when no browser opened it
    juce::FileChooser fileChooser{ "Open a picture", {}, "*.jpg;*.jpeg;*.png;*.gif;*.webp" };
    BrowserOpener openInBrowser;
    FileAsker askForFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriScreen)
};

} // namespace prismara
