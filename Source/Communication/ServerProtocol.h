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

/** The server's success word, which begins every accepted reply. */
inline const juce::String successWord{ Protocol::successWord };

/** True when the reply is the success word and nothing else. */
inline bool IsExactSuccess (const juce::String& reply)
{
    return reply == successWord;
}

/** True when the reply begins with the success word (its fields may follow). */
inline bool BeginsWithSuccess (const juce::String& reply)
{
    return reply.startsWith (successWord);
}

/** Splits a reply at every separator, keeping empty fields and trimming nothing;
    a field past the end reads as empty text through StringArray's operator[]. */
juce::StringArray ReplyFields (const juce::String& reply, const juce::String& separator = "\n");

} // namespace prismara
