#pragma once

#include "common/Protocol.h"

#include <juce_core/juce_core.h>
#include <initializer_list>
#include <utility>

namespace prismara
{

/** The base URL of the game server scripts, a folder ending in "/". It starts as the
    build's setting; tests point it at a server of their own. */
extern juce::URL globalPHPLocation;

/** The request for one server script: the base URL's child with the form parameters
    added in the order given. */
juce::URL ScriptRequest (const juce::String& script,
                         std::initializer_list<std::pair<juce::String, juce::String>> parameters = {});

} // namespace prismara
