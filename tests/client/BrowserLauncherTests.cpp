#include <gtest/gtest.h>

#include "Communication/BrowserLauncher.h"
#include "FakeOpener.h"
#include "MessageLoop.h"

#include <unistd.h>

namespace prismara
{

namespace
{
/** Children of this process that have ended but were never waited for. */
int DefunctChildren()
{
    int count = 0;

    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        // "pid (name) state ppid ...": the name may hold spaces, so read after its last ')'.
        const auto afterName = entry.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false);
        const auto fields = juce::StringArray::fromTokens (afterName, true);

        if (fields[0] == "Z" && fields[1].getIntValue() == (int)getpid())
            ++count;
    }

    return count;
}

juce::StringArray Opened (const FakeOpener& opener)
{
    return juce::StringArray::fromLines (opener.record().loadFileAsString().trim());
}
} // namespace

TEST (BrowserLauncher, EachSearchOpensOnceAndLeavesNoDefunctChild)
{
    FakeOpener opener;
    const auto before = DefunctChildren();

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (OpenInBrowser (juce::URL ("https://images.example/search?q=cat" + juce::String (i))));

    ASSERT_TRUE (PumpUntil ([&] { return Opened (opener).size() == 4; }));
    PumpFor (300); // time for an opener that has written its line to end as well

    EXPECT_EQ (Opened (opener)[3], "https://images.example/search?q=cat3");
    EXPECT_EQ (DefunctChildren(), before);
}

TEST (BrowserLauncher, OpensOnlyWebAddressesAndSaysWhenNothingStarted)
{
    FakeOpener opener;
    const auto before = DefunctChildren();
    EXPECT_FALSE (OpenInBrowser (juce::URL ("file:///etc/passwd")));
    EXPECT_FALSE (OpenInBrowser (juce::URL ("javascript:alert(1)")));
    PumpFor (200);
    EXPECT_FALSE (opener.record().exists());

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", "/nonexistent", 1);
    EXPECT_FALSE (OpenInBrowser (juce::URL ("https://images.example/")));
    setenv ("PATH", path.toRawUTF8(), 1);
    EXPECT_EQ (DefunctChildren(), before);
}

} // namespace prismara
