// The capability checks against a real headless context. Extension overrides of the
// driver are read once per process, so those cases run in a fresh child process.
#include "engine/app/shell/checks.h"
#include "engine/app/shell/input.h"
#include "engine/base/gl.h"
#include "tests/shell/shell_fixture.h"

#include <cstdlib>

namespace
{

// Runs the start-up checks on a first window opened by this helper. plixCheckGL examines that
// window's context and, if nothing fatal turns up, replaces it with the demo window;
// plixCheckColorDepth can follow on the new window or run directly on the first. Cases steer the
// result through antiAlias, headlessLimits and extensionStringOverride, set before the check that
// depends on them. Warnings are read back from lastMessage, while fatal errors are caught as exits
// of a child process.
void openFirstWindow()
{
    // ADD_FAILURE records the failure without leaving the calling test, so a test that goes on to
    // use the window pointer needs its own assertion.
    if (!plixOpenWindow(fullscreen, 16, kDemoTitle, 0, 0, plixWindowProc))
        ADD_FAILURE() << "no first window";
}

} // namespace

using ChecksTest = ShellTest;

TEST_F(ChecksTest, PassOnTheDriverAndReplaceTheFirstWindow)
{
    openFirstWindow();
    ASSERT_STREQ(windowClassName(plixFirstWindow()), "PLIX");
    plixCheckGL();
    plixCheckColorDepth();
    EXPECT_EQ(lastMessage.count, 0) << lastMessage.text;
    EXPECT_EQ(plixFirstWindow(), nullptr);
    ASSERT_NE(plixDemoWindow(), nullptr);
    // The first window's record is freed, so its address may come back: compare classes.
    EXPECT_STREQ(windowClassName(plixDemoWindow()), "VOXA: Ombravel ");
    EXPECT_STREQ(windowTitle(plixDemoWindow()), "VOXA: Ombravel");
    EXPECT_NE(glActiveTextureARB, nullptr);
    EXPECT_NE(glTexImage3D, nullptr);
    EXPECT_TRUE(takeMessages().empty()) << "replacing the first window must not ask for the end";
    // The entry points fetched on the first context work on the demo window's.
    glActiveTextureARB(GL_TEXTURE3_ARB);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE3_ARB);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    // An OpenGL error stays recorded until it is read, so this single read also covers the unit
    // changes and the query above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ChecksTest, AntiAliasGivesAMultisampledWindowWithTheSpacedTitle)
{
    antiAlias = 1;
    openFirstWindow();
    plixCheckGL();
    EXPECT_EQ(antiAlias, 1);
    // The trailing space belongs to the anti-aliased window's title; when the check drops
    // antiAlias to 0, the title comes without it.
    EXPECT_STREQ(windowTitle(plixDemoWindow()), "VOXA: Ombravel ");
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);
}

TEST_F(ChecksTest, MissingRequirementsAreFatal)
{
    // The override is set inside the statement, so it stays in the child, and before the window
    // opens, because the driver reads it only once.
    EXPECT_EXIT(
        {
            setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_multitexture", 1);
            openFirstWindow();
            plixCheckGL();
        },
        ::testing::ExitedWithCode(1),
        "VOXA: Ombravel: error: Your display adapter does not support the required extension GL_ARB_multitexture!");
    EXPECT_EXIT(
        {
            openFirstWindow();
            extensionStringOverride = "GL_ARB_multitexture GL_ARB_multisample";
            plixCheckGL();
        },
        ::testing::ExitedWithCode(1),
        "VOXA: Ombravel: error: Your display adapter does not support the required extension  "
        "GL_ARB_texture_env_combine!");
}

TEST_F(ChecksTest, TextureUnitMessageNamesTheCountAndTheNeed)
{
    // Four is the lowest count that passes and three the first that fails, so the pair pins the
    // limit.
    plixCheckTextureUnits(4);
    plixCheckTextureUnits(8);
    EXPECT_EQ(lastMessage.count, 0);
    EXPECT_EXIT(plixCheckTextureUnits(3), ::testing::ExitedWithCode(1),
                "error: Your display adapter has only 3 multitexturing units, and 4 is needed\n");
}

TEST_F(ChecksTest, MissingMultisampleExtensionWarnsOnceAndDropsTheSpace)
{
    // Mesa refuses to hide GL_ARB_multisample, so the string is replaced instead.
    extensionStringOverride = "GL_ARB_multitexture GL_ARB_texture_env_combine";
    antiAlias = 1;
    openFirstWindow();
    plixCheckGL();
    extensionStringOverride = nullptr;
    EXPECT_EQ(lastMessage.count, 1);
    EXPECT_STREQ(lastMessage.text, "Your display adapter does not support GL_ARB_multisample, FSAA is disabled");
    EXPECT_EQ(antiAlias, 0);
    EXPECT_STREQ(windowTitle(plixDemoWindow()), "VOXA: Ombravel");
    // Starting at -1 keeps a query that writes nothing from passing as 0 samples.
    GLint samples = -1;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 0);
}

TEST_F(ChecksTest, NoAttributeChoiceWarnsAndFallsBackToThePlainFormat)
{
    headlessLimits.attributeChoice = false;
    antiAlias = 1;
    openFirstWindow();
    plixCheckGL();
    EXPECT_EQ(lastMessage.count, 1);
    EXPECT_STREQ(lastMessage.text, "Error fetching address for wglChoosePixelFormatARB");
    EXPECT_EQ(antiAlias, 0);
    ASSERT_NE(plixDemoWindow(), nullptr);
    GLint samples = -1;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 0);
}

// Unlike a missing attribute choice, which only warns and turns antiAlias off, a working choice
// that finds no multisampled format ends the program.
TEST_F(ChecksTest, AntiAliasWithoutFourSampleFormatIsFatal)
{
    headlessLimits.maxSamples = 0;
    antiAlias = 1;
    openFirstWindow();
    EXPECT_EXIT(plixCheckGL(), ::testing::ExitedWithCode(1),
                "error: Did not find any suitable pixelformats with multisampling, try without FSAA");
}

TEST_F(ChecksTest, SixteenBitColourIsFatal)
{
    headlessLimits.rgb565 = true;
    openFirstWindow();
    ASSERT_NE(plixFirstWindow(), nullptr) << "the driver offers no 5-6-5 configuration";
    GLint red = 0, green = 0, blue = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    // Confirms that the context really has 5 + 6 + 5 = 16 colour bits, so the exit below is caused
    // by the depth and not by a failed setup.
    EXPECT_EQ(red + green + blue, 16);
    EXPECT_EXIT(plixCheckColorDepth(), ::testing::ExitedWithCode(1), "error: Failed to initialize 24bpp mode");
}
