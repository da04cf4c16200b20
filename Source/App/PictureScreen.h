#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace prismara
{

/** A full-window picture laid over the other screens, with a line on how to go on and
    perhaps a note above it; the next click or key press on it hides it and goes no further. */
class PictureScreen : public juce::Component
{
public:
    PictureScreen (const void* jpegData, int jpegSize);

    /** Written over the picture, so that the player knows how it goes away. */
    static constexpr const char* howToGoOn = "Click or press any key";

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** The line written above howToGoOn, empty when there is none. */
    const juce::String& getNote() const { return note; }

protected:
    void setNote (const juce::String& newNote);

private:
    juce::Image picture;
    juce::String note;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureScreen)
};

} // namespace prismara
