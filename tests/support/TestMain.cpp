#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's message loop and desktop live for the whole test run; tests pump the loop
// themselves while they wait for asynchronous results.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Run as the game does, as a standalone application: only then does JUCE prepare Xlib
    // for threads and install its X error handlers, without which an X server that has no
    // window manager (as under Xvfb) ends the process on the first missing atom.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
