#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace prismara
{

/** A one-line text box whose words a player replaces by typing: its whole text is selected
    whenever it gets the keys, by a click, by Tab or from the program, and a first click into
    a box that already holds the keys keeps that selection instead of placing the caret. */
class ReplacingTextEditor : public juce::TextEditor
{
public:
    explicit ReplacingTextEditor (const juce::String& name = {}, juce::juce_wchar passwordCharacter = 0);

    /** Selects the whole text, to be replaced by what is typed next, even after a click. */
    void selectAllForReplacing();

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool keepSelectionOnClick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReplacingTextEditor)
};

} // namespace prismara
