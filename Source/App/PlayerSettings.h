#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace prismara
{

/** What the game remembers between runs, in the user's configuration folder: the server
    played on last and the name of the player who logged in last. Never a password. */
class PlayerSettings
{
public:
    /** Settings kept in the given file; it is created when something is first saved. */
    explicit PlayerSettings (const juce::File& file);

    /** $XDG_CONFIG_HOME/Prismara/settings.xml, or ~/.config/Prismara/settings.xml. */
    static juce::File defaultFile();

    juce::String getServer() const;
    void setServer (const juce::String& baseURL);

    juce::String getPlayerName() const;
    void setPlayerName (const juce::String& name);

private:
    void set (const juce::String& key, const juce::String& value);

    juce::PropertiesFile properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerSettings)
};

} // namespace prismara
