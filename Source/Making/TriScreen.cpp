#include "Making/TriScreen.h"

#include "ScreenSupport/ReplyTo.h"
#include "ScreenSupport/ScreenOwner.h"
#include "ScreenSupport/ShowText.h"
#include "BinaryData.h"
#include "Communication/BrowserLauncher.h"
#include "Communication/ServerProtocol.h"
#include "Settings.h"

namespace prismara
{

namespace
{
const juce::String notAPicture{ "Sorry, couldn't load URL as an Image, please try another one." };

/** The refusal, with why there is no picture after it. */
juce::String NoPicture (const juce::String& cause)
{
    return notAPicture + " (" + cause + ")";
}

/** Pixels in megapixels to a tenth, rounded down so that the limit said is never passed. */
juce::String Megapixels (long long pixels)
{
    const auto tenths = pixels / 100'000;
    return juce::String (tenths / 10) + (tenths % 10 != 0 ? "." + juce::String (tenths % 10) : juce::String());
}

/** What the status label says of a picture that was downloaded or opened. */
juce::String ResultText (const PictureResult& result)
{
    switch (result.failure)
    {
    case PictureResult::Failure::none:
        return "Succes";
    case PictureResult::Failure::notAPicture:
        return NoPicture ("not a picture");
    case PictureResult::Failure::notFound:
        return NoPicture ("not found, 404");
    case PictureResult::Failure::refused:
        return NoPicture ("the server answered " + juce::String (result.statusCode));
    case PictureResult::Failure::tooLarge:
        if (result.pixelLimit > 0)
            return NoPicture ("larger than " + Megapixels (result.pixelLimit) + " megapixels");

        return NoPicture ("larger than " + juce::String (ImageDownloader::maxPictureBytes >> 20) + " MB");
    case PictureResult::Failure::notWebAddress:
        return NoPicture ("not an http, https or ftp address");
    case PictureResult::Failure::notAFile:
        return NoPicture ("not a file");
    case PictureResult::Failure::noConnection:
        return ConnectionFailureText (result.statusCode, result.cause);
    }

    return notAPicture;
}
} // namespace

TriScreen::TriScreen (ScreenOwner* ownerToUse)
    : owner (ownerToUse),
      background (juce::ImageFileFormat::loadFrom (BinaryData::bgtri_jpg, BinaryData::bgtri_jpgSize)),
      openInBrowser (OpenInBrowser),
      askForFile (
          [this] (std::function<void (const juce::File&)> onChosen)
          {
              fileChooser.launchAsync (juce::FileBrowserComponent::openMode |
                                           juce::FileBrowserComponent::canSelectFiles,
                                       [onChosen] (const juce::FileChooser& chooser)
                                       {
                                           if (const auto file = chooser.getResult(); file != juce::File())
                                               onChosen (file);
                                       });
          })
{
    addAndMakeVisible (shapeShifter);
    addAndMakeVisible (subjectLabel);

    for (auto* button : { &searchButton, &uploadButton, &previewButton, &backButton })
        addAndMakeVisible (button);

    addAndMakeVisible (urlEditor);
    urlEditor.setText ("URL to Image");
    urlEditor.addListener (this);
    addAndMakeVisible (downloadButton);
    addAndMakeVisible (statusLabel);
    addAndMakeVisible (openButton);
    addChildComponent (searchAddressBox);
    searchAddressBox.setReadOnly (true);

    for (auto* button : { &searchButton, &downloadButton, &previewButton, &uploadButton, &backButton, &openButton })
        button->addListener (this);

    shapeShifter.onChange = [this]
    {
        showMode();
        enableWhatIsReady();
    };
    enableWhatIsReady();
}

TriScreen::~TriScreen() = default;

void TriScreen::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}

void TriScreen::resized()
{
    const auto margin = (getHeight() - TriCanvas::height) / 2;
    shapeShifter.setBounds (margin, margin, TriCanvas::width, TriCanvas::height);
    previewButton.setBounds (margin + TriCanvas::width / 2 - 75, margin + TriCanvas::height + 12, 150, 24);

    const auto column = shapeShifter.getRight() + 75;
    subjectLabel.setBounds (column, 96, 150, 24);
    searchButton.setBounds (column, 132, 150, 24);
    urlEditor.setBounds (column, 168, 150, 24);
    downloadButton.setBounds (column, 196, 150, 24);
    statusLabel.setBounds (column, 232, 150, 96);
    uploadButton.setBounds (column, 340, 150, 24);
    backButton.setBounds (column, 376, 150, 24);
    // The column's free place under the designed controls.
    openButton.setBounds (column, 412, 150, 24);
    searchAddressBox.setBounds (column, 448, 150, 24);
}

void TriScreen::buttonClicked (juce::Button* button)
{
    if (button == &searchButton)
        searchForPictures();
    else if (button == &downloadButton)
        downloadPicture();
    else if (button == &previewButton)
        switchMode();
    else if (button == &uploadButton)
        send();
    else if (button == &backButton)
        goBack();
    else if (button == &openButton)
        askForPictureFile();
}

void TriScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &urlEditor)
        downloadButton.triggerClick();
}

bool TriScreen::keyPressed (const juce::KeyPress& key)
{
    // What the editor did not take, and what the column's buttons do not take (Space, F), is
    // the editor's, whichever button was clicked last: its keys work without a click on it.
    if (! shapeShifter.hasKeyboardFocus (false) && shapeShifter.keyPressed (key))
        return true;

    if (key == juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0))
    {
        const auto address = juce::SystemClipboard::getTextFromClipboard().trim();
        urlEditor.setText (address);
        downloadFrom (address);
        return true;
    }

    if (key == juce::KeyPress ('o', juce::ModifierKeys::ctrlModifier, 0))
    {
        askForPictureFile();
        return true;
    }

    return false;
}

bool TriScreen::isInterestedInFileDrag (const juce::StringArray&)
{
    return true;
}

void TriScreen::filesDropped (const juce::StringArray& files, int, int)
{
    // Of several, the first; a browser's drop may carry comment lines after it.
    openPicture (files[0]);
}

bool TriScreen::isInterestedInTextDrag (const juce::String&)
{
    return true;
}

void TriScreen::textDropped (const juce::String& text, int, int)
{
    const auto address = juce::StringArray::fromLines (text.trim())[0].trim();
    urlEditor.setText (address);
    downloadFrom (address);
}

void TriScreen::setFileAsker (FileAsker asker)
{
    askForFile = std::move (asker);
}

void TriScreen::askForPictureFile()
{
    juce::Component::SafePointer<TriScreen> safeThis (this);
    askForFile (
        [safeThis] (const juce::File& file)
        {
            if (safeThis != nullptr)
                safeThis->openPicture (file.getFullPathName());
        });
}

void TriScreen::openPicture (const juce::String& pathOrAddress)
{
    // JUCE on Linux hands a dropped web address over as if it were a file path.
    if (pathOrAddress.startsWithIgnoreCase ("http:") || pathOrAddress.startsWithIgnoreCase ("https:") ||
        pathOrAddress.startsWithIgnoreCase ("ftp:"))
    {
        urlEditor.setText (pathOrAddress);
        return downloadFrom (pathOrAddress);
    }

    if (! juce::File::isAbsolutePath (pathOrAddress))
        return ShowText (statusLabel, notAPicture, juce::Colours::red);

    const juce::File file (pathOrAddress);
    ShowText (statusLabel, "Opening " + file.getFileName() + "...", juce::Colours::orange);
    imageDownloader.cancelAll(); // the picture asked for last is the one wanted
    imageDownloader.startLoading (file, showPictureResult());
}

void TriScreen::setBrowserOpener (BrowserOpener opener)
{
    openInBrowser = std::move (opener);
}

void TriScreen::newSubject()
{
    ShowText (subjectLabel, "Loading new Subject", juce::Colours::orange);
    subjectArrived = false;
    enableWhatIsReady();
    shapeShifter.setPreviewMode (false); // every Tri starts in edit mode

    database.request (ScriptRequest (Protocol::Scripts::getSubject), ReplyTo (this, &TriScreen::handleSubjectReply));
}

void TriScreen::handleSubjectReply (const juce::String& reply)
{
    if (BeginsWithSuccess (reply))
    {
        const auto fields = ReplyFields (reply, Protocol::SubjectReply::separator);
        subjectId = fields[Protocol::SubjectReply::id].getIntValue();
        subject = fields[Protocol::SubjectReply::word];
        subjectArrived = true;
        uploadId = juce::Uuid().toString(); // a new Tri; its retries keep the id
        searchAddressBox.setVisible (false);
        ShowText (subjectLabel, subject, juce::Colours::black);
    }
    else
    {
        ShowText (subjectLabel, reply, juce::Colours::red);
    }

    // Every new Tri starts from the instructions; the nodes stay where they are.
    shapeShifter.setImage ({});
}

void TriScreen::enableWhatIsReady()
{
    searchButton.setEnabled (subjectArrived);
    uploadButton.setEnabled (subjectArrived && shapeShifter.hasPicture());
}

void TriScreen::searchForPictures()
{
    // The subject is one query value, encoded as such, so no character of it can add
    // parameters or change the address.
    const auto search = juce::URL ("https://" + juce::String (Settings::imageSearchHost) + "/search")
                            .withParameter ("q", subject)
                            .withParameter ("source", "lnms")
                            .withParameter ("tbm", "isch");
    if (openInBrowser (search))
        return searchAddressBox.setVisible (false);

    // Without a browser the player can still take the address to one.
    ShowText (statusLabel, "No web browser could be opened: copy the search's address from the box below into one",
              juce::Colours::red);
    searchAddressBox.setText (search.toString (true));
    searchAddressBox.setVisible (true);
    searchAddressBox.grabKeyboardFocus();
}

void TriScreen::downloadPicture()
{
    downloadFrom (urlEditor.getText());
}

void TriScreen::downloadFrom (const juce::String& address)
{
    if (! juce::URL::isProbablyAWebsiteURL (address))
        return ShowText (statusLabel, "Please use a valid web address", juce::Colours::red);

    ShowText (statusLabel, "Downloading...", juce::Colours::orange);
    imageDownloader.cancelAll(); // the picture asked for last is the one wanted
    imageDownloader.startDownload (juce::URL (address), showPictureResult());
}

ImageDownloader::ResultHandler TriScreen::showPictureResult()
{
    return [safeThis = juce::Component::SafePointer<TriScreen> (this)] (PictureResult result)
    {
        if (safeThis == nullptr)
            return;

        // A failure leaves the editor's picture as it was.
        const auto succeeded = result.failure == PictureResult::Failure::none;

        if (succeeded)
            safeThis->shapeShifter.setFittedImage (result.fitted);

        ShowText (safeThis->statusLabel, ResultText (result), succeeded ? juce::Colours::green : juce::Colours::red);

        // The keys of the editor (F, Space, undo, paste) work at once, without a click on it.
        if (succeeded && safeThis->shapeShifter.isShowing())
            safeThis->shapeShifter.grabKeyboardFocus();
    };
}

void TriScreen::switchMode()
{
    shapeShifter.setPreviewMode (! shapeShifter.isPreviewing());
}

void TriScreen::showMode()
{
    // The button names the mode it switches to, whichever way the mode was switched.
    previewButton.setButtonText (shapeShifter.isPreviewing() ? "Edit" : "Preview");
}

void TriScreen::send()
{
    if (! subjectArrived || ! shapeShifter.hasPicture())
        return;

    const auto request = ScriptRequest (Protocol::Scripts::uploadTri,
                                        { { Protocol::Fields::username, owner->username },
                                          { Protocol::Fields::answer, juce::String ((juce::uint32)subjectId) },
                                          { Protocol::Fields::data, shapeShifter.getJSON() },
                                          { Protocol::Fields::uploadId, uploadId } });
    ShowText (statusLabel, "Uploading your Creation..", juce::Colours::orange);

    database.request (request, ReplyTo (this, &TriScreen::handleUploadReply));
}

void TriScreen::handleUploadReply (const juce::String& reply)
{
    if (! BeginsWithSuccess (reply))
        return ShowText (statusLabel, reply, juce::Colours::red);

    owner->ToUserScreen();
    statusLabel.setText ({}, juce::dontSendNotification);
    owner->ShowThanks();
}

void TriScreen::goBack()
{
    // A picture still on its way is not wanted any more; requests to the server go on.
    imageDownloader.cancelAll();
    statusLabel.setText ({}, juce::dontSendNotification);
    searchAddressBox.setVisible (false);
    owner->ToUserScreen();
}

} // namespace prismara
