#pragma once

#include <juce_core/juce_core.h>

namespace prismara
{

/** Identifies this machine to the server: an MD5 digest, as 32 lower-case hex digits, of
    the user's full name, the CPU count and speed and the operating system's name.
    Computed afresh on every call and never stored. */
juce::String DeviceId();

} // namespace prismara
