// The rules that help and score guessers: close answers, hints and points.
#include "game/CloseAnswer.h"
#include "game/HintText.h"
#include "game/Points.h"

#include <gtest/gtest.h>

namespace prismara::test
{
namespace
{

TEST (CloseAnswerTest, OneSlipOnLongSubjectsAndTheOtherNumberOfAnyNoun)
{
    struct Case
    {
        const char* subject;
        const char* answer;
        bool close;
    };
    const Case cases[] = {
        { "lighthouse", "lighthous", true },   // a letter dropped
        { "lighthouse", "lighthousse", true }, // a letter added
        { "lighthouse", "lighthiuse", true },  // a letter changed
        { "lighthouse", "lighthuose", true },  // two neighbours swapped
        { "lighthouse", "LightHous", true },   // compared as answers are
        { "lighthouse", "lihgthuose", false }, // two slips
        { "lighthouse", "lighthouse", false }, // right, not close
        { "lighthouse", "lightho", false },
        { "lighthouse", "", false },
        { "lemon", "lemin", true }, // five letters is long enough
        { "pear", "bear", false },  // four is not
        { "pear", "peas", false },
        { "cat", "cats", true }, // the other number, however short
        { "cats", "cat", true },
        { "cherry", "cherries", true },
        { "cherries", "cherry", true },
        { "box", "boxes", true },
        { "mouse", "mice", false }, // irregular plurals are not known
        { "ice cream", "ice creams", true },
        { "ice cream", "ice-cream", true },
        { "cr\xC3\xA8me", "creme", false },                  // accents are not even a slip: that answer is right
        { "\xC3\xA9tagere", "\xC3\xA9tag\xC3\xA8rr", true }, // a slip beside a folded accent
    };
    for (const auto& c : cases)
        EXPECT_EQ (CloseAnswer::isClose (c.answer, c.subject), c.close) << c.subject << " / " << c.answer;
}

TEST (HintTextTest, TheShapeFirstThenOneLetterMoreAndNeverTheWholeWord)
{
    struct Case
    {
        const char* subject;
        std::int64_t hints;
        const char* text;
    };
    const Case cases[] = {
        { "lemon", 1, "_ _ _ _ _" },
        { "lemon", 2, "l _ _ _ _" },
        { "lemon", 3, "l e _ _ _" },
        { "lemon", 5, "l e m o _" },
        { "lemon", 9, "l e m o _" },
        { "ice cream", 1, "_ _ _   _ _ _ _ _" },
        { "ice cream", 5, "i c e   c _ _ _ _" },
        { "yo-yo", 1, "_ _ - _ _" },
        { "yo-yo", 4, "y o - y _" },
        { "cr\xC3\xA8me", 3, "c r _ _ _" },
        { "cr\xC3\xA8me", 4, "c r \xC3\xA8 _ _" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HintText::after (c.hints, c.subject), c.text) << c.subject << " after " << c.hints;
    const std::pair<const char*, std::int64_t> most[] = {
        { "lemon", 5 }, { "ice cream", 8 }, { "yo-yo", 4 }, { "a", 1 }
    };
    for (const auto& [subject, hints] : most)
        EXPECT_EQ (HintText::mostHints (subject), hints) << subject;
    EXPECT_EQ (HintText::after (1, "a"), "_");
}

TEST (PointsTest, DifficultyLessTriesHintsAndTimeForGuessersAQuarterOfTheDifficultyForMakers)
{
    struct Case
    {
        int difficulty;
        std::int64_t wrongTries, hints, seconds, points;
    };
    const Case cases[] = {
        { 50, 0, 0, 5, 100 },
        { 50, 2, 0, 5, 90 },
        { 50, 0, 2, 5, 80 },
        { 50, 0, 0, 125, 88 },
        { 90, 1, 1, 30, 122 },
        { 0, 8, 4, 600, 10 },
        { 100, 1000000, 1000, 31536000, 10 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Points::forGuesser (c.difficulty, c.wrongTries, c.hints, c.seconds), c.points)
            << c.difficulty << " " << c.wrongTries << " " << c.hints << " " << c.seconds;
    const std::pair<int, std::int64_t> makers[] = { { 0, 1 }, { 3, 1 }, { 21, 5 }, { 50, 12 }, { 100, 25 } };
    for (const auto& [difficulty, points] : makers)
        EXPECT_EQ (Points::forMaker (difficulty), points) << difficulty;
}

} // namespace
} // namespace prismara::test
