// The server README states the limits that the code enforces, each taken from where the code
// keeps it.
#include "common/TriFormat.h"
#include "game/PasswordRules.h"
#include "game/PlayLimits.h"
#include "game/SubjectList.h"
#include "http/HttpSettings.h"

#include <fstream>
#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

// 161003 as "161 003".
std::string Grouped (std::size_t number)
{
    auto text = std::to_string (number);
    // The size is made signed before 3 is taken off, as an unsigned one would wrap round for
    // numbers of one or two digits. 1234567 gets spaces at 4 and then 1, giving "1 234 567";
    // stopping above 0 keeps 161003 from starting with a space.
    for (auto i = static_cast<int> (text.size()) - 3; i > 0; i -= 3)
        text.insert (static_cast<std::size_t> (i), " ");
    return text;
}

// The README with each run of white space, line breaks included, as one space, as a reader
// takes its sentences.
std::string Readme()
{
    // A file that cannot be opened gives an empty text, which the test reports before it looks for
    // phrases.
    std::ifstream file (PRISMARA_SERVER_README);
    std::string flowing;
    std::string word;
    while (file >> word)
        flowing += (flowing.empty() ? "" : " ") + word;
    return flowing;
}

TEST (DocumentedLimitsTest, TheReadmeStatesTheLimitsOfTheCode)
{
    const auto text = Readme();
    ASSERT_FALSE (text.empty());
    // Default-constructed settings, so the README is held to the values that apply when nothing
    // overrides them.
    const PlayLimitSettings limits;
    const HttpSettings lanes;
    // Each number is searched for together with the words around it, so the same number elsewhere
    // in the README does not count. Rewording one of these sentences there means changing its
    // phrase here.
    const std::string phrases[] = {
        "Tri data up to " + std::to_string (TriFormat::maxTriangles) + " triangles and " +
            Grouped (TriFormat::maxBytes) + " bytes",
        "Request bodies up to " + std::to_string (HttpSettings{}.maxBodyBytes / 1024) + " KiB",
        "per player: " + std::to_string (limits.answersPerPlayerAndTri) + " answers",
        "the guest's included: " + std::to_string (limits.answersPerNetworkAndTri) + " answers",
        "one: " + std::to_string (limits.guestLogInsPerNetwork) + " an hour",
        "New accounts: " + std::to_string (limits.accountsPerAddress) + " per address and hour",
        "upload " + std::to_string (limits.uploadsPerPlayer) + " Tris an hour",
        "passwords of at least " + std::to_string (PasswordRules::minCharacters) + " characters",
        "subjects of more than " + std::to_string (SubjectList::maxCharacters) + " characters",
        "the password lane, " + std::to_string (lanes.strangersLane.threads) + " threads of their own",
        "queue holds " + std::to_string (lanes.strangersLane.total) + " requests, of which one client network",
        "may have " + std::to_string (lanes.strangersLane.perNetwork) + " waiting or running",
        "has " + std::to_string (lanes.recognisedLane.threads) + " threads and a queue of " +
            std::to_string (lanes.recognisedLane.total) + " of their own",
    };
    // The check does not stop at the first miss, so one run names each phrase that is out of date.
    for (const auto& phrase : phrases)
        EXPECT_NE (text.find (phrase), std::string::npos) << phrase;
}

} // namespace
} // namespace prismara::test
