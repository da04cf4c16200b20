#include "ScreenSupport/ReplacingTextEditor.h"

namespace prismara
{

ReplacingTextEditor::ReplacingTextEditor (const juce::String& name, juce::juce_wchar passwordCharacter)
    : juce::TextEditor (name, passwordCharacter)
{
    setSelectAllWhenFocused (true);
}

void ReplacingTextEditor::selectAllForReplacing()
{
    selectAll();
    keepSelectionOnClick = hasKeyboardFocus (false);
}

void ReplacingTextEditor::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
    // A click that brings the keys already keeps the selection; one that follows Tab or the
    // program's choice would otherwise place the caret in the middle of the words.
    keepSelectionOnClick = cause != focusChangedByMouseClick;
}

void ReplacingTextEditor::focusLost (FocusChangeType cause)
{
    keepSelectionOnClick = false;
    juce::TextEditor::focusLost (cause);
}

bool ReplacingTextEditor::keyPressed (const juce::KeyPress& key)
{
    keepSelectionOnClick = false; // once typing began, a click places the caret as usual
    return juce::TextEditor::keyPressed (key);
}

void ReplacingTextEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! keepSelectionOnClick)
        juce::TextEditor::mouseDown (e);
}

void ReplacingTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! keepSelectionOnClick)
        juce::TextEditor::mouseDrag (e);
}

void ReplacingTextEditor::mouseUp (const juce::MouseEvent& e)
{
    if (keepSelectionOnClick)
        keepSelectionOnClick = false;
    else
        juce::TextEditor::mouseUp (e);
}

} // namespace prismara
