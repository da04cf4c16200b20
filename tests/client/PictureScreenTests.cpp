/*
 * Checks the pictures built into the program and the two picture screens that lie over the main
 * ones. The first two tests use the embedded data alone. The others build a whole main component
 * against a scripted server, then either send it clicks and keys or paint a screen into an image.
 * Painted text is judged by counting near-white pixels in a fixed area, with the bare artwork as
 * the baseline, so no test depends on exact letter shapes.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "App/MainComponent.h"
#include "MessageLoop.h"
#include "ScopedBaseURL.h"
#include "ScriptedServer.h"
#include "UserInput.h"

#include <cstring>

namespace prismara
{

TEST (EmbeddedPictures, NamedResourceLookup)
{
    // Starts at -1, a value no lookup should leave behind, so a call that never writes the size is
    // noticed.
    int size = -1;
    const auto* logo = BinaryData::getNamedResource ("logo_jpg", size);
    EXPECT_EQ (logo, BinaryData::logo_jpg);
    EXPECT_EQ (size, BinaryData::logo_jpgSize);

    // The cast gives the list a single element type. Names must match whole: the file name with
    // its dot fails, and so does a known name with one letter added.
    for (const char* unknown : { (const char*)nullptr, "", "logo.jpg", "logo_jpgx" })
    {
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (unknown, size), nullptr) << (unknown ? unknown : "null");
        EXPECT_EQ (size, 0);
    }
}

TEST (EmbeddedPictures, AllEightDecodeAtTheirSizes)
{
    // Kept in the order of the embedded list, since the loop compares the two index by index.
    const std::vector<std::tuple<const char*, int, int>> expected{
        { "bgguess_jpg", 1024, 576 }, { "bgstart_jpg", 1024, 576 },     { "bgtri_jpg", 1024, 576 },
        { "bguser_jpg", 1024, 576 },  { "instructions_jpg", 637, 480 }, { "logo_jpg", 512, 512 },
        { "thanks_jpg", 1024, 576 },  { "welldone_jpg", 1024, 576 }
    };

    // Fatal on a mismatch, because the loop below would otherwise read past the end of a shorter
    // list.
    ASSERT_EQ (BinaryData::namedResourceListSize, 8);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& [name, width, height] = expected[i];
        EXPECT_STREQ (BinaryData::namedResourceList[i], name);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        // Data that cannot be decoded gives a null image of width and height 0, so the size checks
        // catch that as well.
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t)size);
        EXPECT_EQ (image.getWidth(), width) << name;
        EXPECT_EQ (image.getHeight(), height) << name;
    }
}

/** How many pixels of the area are near white. */
int WhitePixelsIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // The right and bottom edges are exclusive: an area of { 24, 528, 216, 24 } covers x 24 to 239
    // and y 528 to 551, 5184 pixels in all.
    int white = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            white += image.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;
    return white;
}

// Member order matters: the server must exist before its address is taken, and the address must be
// in place before the main component is built. Destruction runs backwards, so the component goes
// while the server is still there.
class PictureScreens : public ::testing::Test
{
protected:
    ScriptedServer server;
    ScopedBaseURL baseURL{ server.baseURL() };
    MainContentComponent main;
    TestWindow window{ main };
};

TEST_F (PictureScreens, AnyClickHidesThePictureAndDoesNotReachTheScreenBelow)
{
    main.LoginSucceededForUsername ("Ann");

    for (auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier })
    {
        // Shown anew in each round, as the click of the round before has hidden it.
        main.ShowThanks();
        ASSERT_TRUE (main.thanksScreen.isVisible());

        // Right over the "Log Out" button of the user screen beneath.
        ClickAt (main, { 880, 530 }, button);

        EXPECT_FALSE (main.thanksScreen.isVisible());
        EXPECT_TRUE (main.userScreen.isVisible()) << "the click must not have logged out";
    }
}

TEST_F (PictureScreens, AnyKeyHidesThePictureAndIsConsumed)
{
    main.LoginSucceededForUsername ("Ann");
    main.ShowWellDone (0);
    // Passing false asks about the screen itself and not its children. Without the focus, the key
    // press below would prove nothing about this screen.
    ASSERT_TRUE (main.welldoneScreen.hasKeyboardFocus (false));

    EXPECT_TRUE (PressKey (main, juce::KeyPress ('a')));
    EXPECT_FALSE (main.welldoneScreen.isVisible());
    EXPECT_TRUE (main.userScreen.isVisible());
}

// The pictures stay until a click or a key; a line in the corner the artwork leaves free says so,
// in white letters over the picture, which stays as it is elsewhere.
TEST_F (PictureScreens, EachSaysHowToGoOnInItsFreeCorner)
{
    const std::vector<std::pair<PictureScreen*, juce::Image>> screens{
        { &main.thanksScreen, juce::ImageFileFormat::loadFrom (BinaryData::thanks_jpg, BinaryData::thanks_jpgSize) },
        { &main.welldoneScreen,
          juce::ImageFileFormat::loadFrom (BinaryData::welldone_jpg, BinaryData::welldone_jpgSize) }
    };

    for (const auto& [screen, picture] : screens)
    {
        // A snapshot paints the component directly, so the screen need not be visible. It is taken
        // at full scale, which lets its pixels be compared with the picture's at the same
        // coordinates.
        const auto shown = screen->createComponentSnapshot (screen->getLocalBounds());
        const juce::Rectangle<int> corner{ 24, 528, 216, 24 };

        EXPECT_EQ (WhitePixelsIn (picture, corner), 0) << "the artwork's corner is plain";
        EXPECT_GT (WhitePixelsIn (shown, corner), 100) << "the line is written there";
        EXPECT_EQ (shown.getPixelAt (500, 300), picture.getPixelAt (500, 300)) << "the rest is the picture";
    }
}

// What a solve earned is written just above how to go on, in the same free corner, and only
// when it earned something.
TEST_F (PictureScreens, WellDoneWritesThePointsAboveHowToGoOn)
{
    // Ends at y 523, above the line at 528 that says how to go on, so that line's white pixels are
    // not counted here.
    const juce::Rectangle<int> pointsLine{ 24, 496, 216, 28 };
    const auto picture = juce::ImageFileFormat::loadFrom (BinaryData::welldone_jpg, BinaryData::welldone_jpgSize);
    ASSERT_EQ (WhitePixelsIn (picture, pointsLine), 0) << "the artwork leaves it plain";

    // The 0 comes after the 57 on the same screen, so points left over from the earlier call would
    // show up as a failure.
    for (const auto& [points, written] : std::vector<std::pair<int, bool>>{ { 57, true }, { 0, false } })
    {
        main.ShowWellDone (points);
        const auto shown = main.welldoneScreen.createComponentSnapshot (main.welldoneScreen.getLocalBounds());
        EXPECT_EQ (WhitePixelsIn (shown, pointsLine) > 100, written) << points;
        EXPECT_EQ (shown.getPixelAt (500, 300), picture.getPixelAt (500, 300)) << "the rest is the picture";
        main.welldoneScreen.setVisible (false);
    }
}

} // namespace prismara
