#include <gtest/gtest.h>

#include "App/LaunchOptions.h"
#include "App/MainComponent.h"
#include "App/PlayerSettings.h"
#include "App/ServerChoice.h"
#include "Communication/ServerProtocol.h"
#include "ScopedBaseURL.h"
#include "ScriptedServer.h"
#include "Settings.h"

namespace prismara
{

TEST (LaunchOptions, ReadsTheServerAndTheQuestions)
{
    const LaunchOptions separate (juce::StringArray{ "--server", "http://a.example/" });
    EXPECT_EQ (separate.getServer(), "http://a.example/");
    EXPECT_TRUE (separate.getError().isEmpty());

    const LaunchOptions joined (juce::StringArray{ "--server=https://b.example/game/", "--version" });
    EXPECT_EQ (joined.getServer(), "https://b.example/game/");
    EXPECT_TRUE (joined.wantsVersion());
    EXPECT_FALSE (joined.wantsHelp());

    EXPECT_TRUE (LaunchOptions (juce::StringArray{ "-h" }).wantsHelp());
    EXPECT_TRUE (LaunchOptions (juce::StringArray{ "--help" }).wantsHelp());
}

TEST (LaunchOptions, RefusesWhatItDoesNotKnow)
{
    EXPECT_EQ (LaunchOptions (juce::StringArray{ "--bogus" }).getError(), "Unknown option: --bogus");
    EXPECT_TRUE (LaunchOptions (juce::StringArray{ "--server" }).getError().startsWith ("--server needs"));
    EXPECT_TRUE (LaunchOptions (juce::StringArray{}).getError().isEmpty());
}

TEST (ServerChoice, FolderAddresses)
{
    struct Case
    {
        const char* text;
        const char* expected; // empty: refused
    };

    const Case cases[] = {
        { "http://127.0.0.1:8642/", "http://127.0.0.1:8642/" },
        { "https://game.example/prismara/", "https://game.example/prismara/" },
        { "HTTP://game.example:80", "HTTP://game.example:80/" }, // a folder even without its slash
        { "  http://game.example/  ", "http://game.example/" },
        { "ftp://game.example/", "" },
        { "file:///etc/", "" },
        { "javascript:alert(1)", "" },
        { "game.example", "" },
        { "http://", "" },
        { "http://player:secret@game.example/", "" }, // a password would be saved in the clear
        { "http://game.example/?x=1", "" },
        { "http://game.example/#top", "" },
        { "http://game example/", "" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = ServerChoice::parseFolderAddress (c.text);
        SCOPED_TRACE (c.text);

        if (juce::String (c.expected).isEmpty())
        {
            EXPECT_FALSE (parsed.has_value());
        }
        else
        {
            ASSERT_TRUE (parsed.has_value());
            EXPECT_EQ (parsed->toString (false), c.expected);
        }
    }
}

TEST (ServerChoice, PrecedenceAndRefusals)
{
    const juce::String option = "http://option.example/", variable = "http://variable.example/",
                       saved = "http://saved.example/", built = "http://built.example/", bad = "ftp://bad.example/";

    struct Case
    {
        juce::String option, variable, saved;
        juce::String expectedURL;
        bool givenByPlayer;
        juce::String refusalMentions; // empty: no refusal
    };

    const Case cases[] = {
        { option, variable, saved, option, true, {} },
        { {}, variable, saved, variable, true, {} },
        { {}, {}, saved, saved, false, {} },
        { {}, {}, {}, built, false, {} },
        { bad, variable, saved, variable, true, "--server" },
        { bad, bad, saved, saved, false, "--server" },
        { {}, bad, {}, built, false, "PRISMARA_SERVER_URL" },
        { {}, {}, bad, built, false, "the settings" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.option + " | " + c.variable + " | " + c.saved).toStdString());
        const auto choice = ServerChoice::choose (c.option, c.variable, c.saved, built);
        EXPECT_EQ (choice.baseURL.toString (false), c.expectedURL);
        EXPECT_EQ (choice.givenByPlayer, c.givenByPlayer);

        if (c.refusalMentions.isEmpty())
            EXPECT_TRUE (choice.refusal.isEmpty());
        else
            EXPECT_TRUE (choice.refusal.contains (c.refusalMentions)) << choice.refusal;
    }
}

class RememberedSettings : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File file = folder.getFile().getChildFile ("Prismara").getChildFile ("settings.xml");
};

TEST_F (RememberedSettings, SurviveARestartAndNeverHoldAPassword)
{
    {
        PlayerSettings settings (file);
        EXPECT_TRUE (settings.getServer().isEmpty());
        settings.setServer ("http://friend.example:8642/");
        settings.setPlayerName ("Alice");
    }

    const PlayerSettings reread (file);
    EXPECT_EQ (reread.getServer(), "http://friend.example:8642/");
    EXPECT_EQ (reread.getPlayerName(), "Alice");
    EXPECT_FALSE (file.loadFileAsString().contains (Settings::guestPassword));
}

TEST_F (RememberedSettings, TheStartScreenOffersTheLastPlayersName)
{
    ScriptedServer server;
    const ScopedBaseURL baseURL (server.baseURL());
    PlayerSettings settings (file);

    const auto nameAndPassword = [&]
    {
        MainContentComponent main (&settings);
        auto editors = main.startScreen.getChildren();
        juce::StringArray texts;

        for (auto* child : editors)
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                texts.add (editor->getText());

        return texts;
    };

    EXPECT_EQ (nameAndPassword(), (juce::StringArray{ "Anonymous", Settings::guestPassword }));

    {
        MainContentComponent main (&settings);
        main.LoginSucceededForUsername ("Bob");
    }

    EXPECT_EQ (settings.getPlayerName(), "Bob");
    EXPECT_EQ (nameAndPassword(), (juce::StringArray{ "Bob", "" }));

    settings.setPlayerName ("Anonymous");
    EXPECT_EQ (nameAndPassword(), (juce::StringArray{ "Anonymous", Settings::guestPassword }));
}

} // namespace prismara
