/*
 * Joins four facts about the user and machine into one text and hashes it, so a change in one of
 * them gives another id.
 */
#include "Communication/DeviceId.h"

#include <juce_cryptography/juce_cryptography.h>

namespace prismara
{

juce::String DeviceId()
{
    const auto description = juce::SystemStats::getFullUserName() + juce::String (juce::SystemStats::getNumCpus()) +
                             juce::String (juce::SystemStats::getCpuSpeedInMegahertz()) +
                             juce::SystemStats::getOperatingSystemName();

    return juce::MD5::fromUTF32 (description).toHexString();
}

} // namespace prismara
