#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace prismara
{

/** Replaces the system's URL opener with a script that records its arguments, one per
    line, and restores PATH afterwards. */
class FakeOpener
{
public:
    FakeOpener()
    {
        const auto opener = folder.getChildFile ("xdg-open");
        opener.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" +
                                    record().getFullPathName() + "\"; done\n",
                                false, false, "\n");
        opener.setExecutePermission (true);
        oldPath = std::getenv ("PATH");
        setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~FakeOpener()
    {
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File record() const { return folder.getChildFile ("opened.txt"); }

private:
    juce::File folder = juce::File::createTempFile ("prismara-opener");
    bool created = folder.createDirectory().wasOk();
    juce::String oldPath;
};

} // namespace prismara
