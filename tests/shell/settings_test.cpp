// The dialog's mode filter and aspect table, and the start-up settings taken without the
// dialog.
#include "engine/shell/settings.h"
#include "tests/shell/shell_fixture.h"

#include <cstdlib>

using SettingsTest = ShellTest;

TEST_F(SettingsTest, ModeFilter)
{
    struct Case {
        int width, height, bits;
        bool listed, listedWithShowAll;
    };
    const Case cases[] = {
        {1280, 1024, 32, true, true},  {1600, 1200, 32, false, true}, {800, 600, 32, true, true},
        {640, 360, 32, true, true},    {639, 480, 32, false, true},   {1280, 1025, 32, false, true},
        {1024, 768, 24, false, false}, {1024, 768, 16, false, false}, {1024, 768, -32, true, true},
    };
    for (const Case& c : cases) {
        const DisplayMode mode{"d", c.width, c.height, c.bits, 60};
        EXPECT_EQ(dialogAcceptsMode(mode, false), c.listed) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_EQ(dialogAcceptsMode(mode, true), c.listedWithShowAll) << c.width << "x" << c.height << "x" << c.bits;
    }
}

TEST_F(SettingsTest, AspectTable)
{
    const float scales[] = {0.75f, 0.9f, 1.0f};
    const float ratios[] = {1.3333334f, 1.6f, 1.7777778f};
    for (int choice = 0; choice < 3; ++choice) {
        ASSERT_TRUE(setAspectChoice(choice));
        EXPECT_EQ(aspectRatio, ratios[choice]);
        // 1.6f / (16/9) in double lands one float step above 0.9f; 4:3 and 16:9 are exact.
        EXPECT_FLOAT_EQ(aspectScale, scales[choice]);
    }
    EXPECT_FALSE(setAspectChoice(3));
    EXPECT_FALSE(setAspectChoice(-1));
    EXPECT_EQ(aspectScale, 1.0f) << "16:9 fills the full height, and a bad choice changes nothing";
    ASSERT_TRUE(setAspectChoice(0));
    EXPECT_EQ(aspectScale, 0.75f);
}

TEST_F(SettingsTest, WithoutDialogTheInitialChoicesRun)
{
    loopDemo = 1;
    antiAlias = 1;
    fullscreen = 0;
    EXPECT_EQ(chooseSettingsWithoutDialog(), 1);
    EXPECT_EQ(displayModeIndex, 1) << "1600 x 1200 is skipped, 1024 x 768 is the first accepted";
    EXPECT_EQ(fullscreen, 1);
    EXPECT_EQ(loopDemo, 0);
    EXPECT_EQ(antiAlias, 0);
    EXPECT_EQ(aspectScale, 0.75f);
    fullscreen = 0;
}

TEST_F(SettingsTest, DeveloperVariableListsEveryMode)
{
    setenv("FUCK_PLIX", "", 1);
    chooseSettingsWithoutDialog();
    unsetenv("FUCK_PLIX");
    EXPECT_EQ(displayModeIndex, 0);
    fullscreen = 0;
}

TEST_F(SettingsTest, NoDeepEnoughModeIsFatal)
{
    const DisplayMode shallow[] = {{"d", 1024, 768, 16, 60}, {"d", 800, 600, 24, 60}};
    headlessSetModes(shallow, 2, 0);
    EXPECT_EXIT(chooseSettingsWithoutDialog(), ::testing::ExitedWithCode(1),
                "VOXA: Ombravel: error: Could not find any suitable display modes\n");
}
