/*
 * Keeps the server and the last player's name in an XML properties file between starts. The
 * getters read the values held in memory; both setters go through set(), which writes a changed
 * value to disk at once.
 */
#include "App/PlayerSettings.h"

namespace prismara
{

namespace
{
// These keys are the names stored in the file: renaming one loses the value players have saved
// under it.
const juce::String serverKey{ "server" };
const juce::String playerNameKey{ "playerName" };

juce::PropertiesFile::Options Options()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Prismara";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // saved at once, by set()
    return options;
}
} // namespace

PlayerSettings::PlayerSettings (const juce::File& file) : properties (file, Options()) {}

juce::File PlayerSettings::defaultFile()
{
    // An unset or relative XDG_CONFIG_HOME falls back to ~/.config.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto folder = juce::File::isAbsolutePath (configHome) ? juce::File (configHome) : juce::File ("~/.config");
    return folder.getChildFile ("Prismara").getChildFile ("settings.xml");
}

juce::String PlayerSettings::getServer() const
{
    // Comes back empty when nothing has been stored yet.
    return properties.getValue (serverKey);
}

void PlayerSettings::setServer (const juce::String& baseURL)
{
    set (serverKey, baseURL);
}

juce::String PlayerSettings::getPlayerName() const
{
    return properties.getValue (playerNameKey);
}

void PlayerSettings::setPlayerName (const juce::String& name)
{
    set (playerNameKey, name);
}

void PlayerSettings::set (const juce::String& key, const juce::String& value)
{
    // An unchanged value costs no write to disk.
    if (properties.getValue (key) == value)
        return;

    properties.setValue (key, value);
    // On a first start the folder may not exist yet, so it is made before saving.
    properties.getFile().getParentDirectory().createDirectory();
    properties.saveIfNeeded(); // a failure to save only means the game forgets; nothing to tell
}

} // namespace prismara
