// The two-window scheme on the headless backend: modes, display switching, cursor, the
// destroy messages of both windows, and the warnings of the window layer.
#include "engine/app/shell/input.h"
#include "engine/base/hooks.h"
#include "tests/shell/shell_fixture.h"

#include "engine/base/gl.h"
#include "engine/graphics/render/gl_state.h"

#include <cstring>
#include <string>

using WindowTest = ShellTest;

// The first argument 0 asks for a window rather than full screen. The mode's size must reach both
// the screen globals and the viewport of the current context, while no display mode is switched
// and the cursor stays shown.
TEST_F(WindowTest, WindowedOpenTakesTheModeSizeAndLeavesTheDisplayAlone)
{
    displayModeIndex = 2; // 1280 x 720
    PlatformWindow* first = plixOpenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(screenWidth, 1280);
    EXPECT_EQ(screenHeight, 720);
    EXPECT_EQ(depthBits, 16);
    EXPECT_STREQ(windowClassName(first), "PLIX");
    EXPECT_STREQ(windowTitle(first), "VOXA: Ombravel");
    EXPECT_EQ(headlessSwitchedMode(), nullptr);
    EXPECT_TRUE(headlessCursorShown);
    // Zeroed first, so a query that wrote nothing could not pass for the expected size. Elements 0
    // and 1 are the corner, 2 and 3 the width and height.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1280);
    EXPECT_EQ(viewport[3], 720);
}

TEST_F(WindowTest, WindowOfItsOwnSizeIgnoresTheModeSizeButNotFullScreen)
{
    displayModeIndex = -1; // the current mode, 1024 x 768
    // 1000 x 562 differs from the mode's 1024 x 768 in both directions, so the checks tell which
    // source the size came from.
    windowedWidth = 1000;
    windowedHeight = 562;
    ASSERT_NE(plixOpenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    EXPECT_EQ(screenWidth, 1000);
    EXPECT_EQ(screenHeight, 562);
    ASSERT_EQ(plixReopenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc, 0), 1);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1000) << "the demo window has the size too";
    EXPECT_EQ(viewport[3], 562);
    EXPECT_EQ(headlessSwitchedMode(), nullptr);
    // The windowed size stays set across this close on purpose: the full-screen open that follows
    // must ignore it and take 1024 x 768 from the mode.
    plixCloseWindow();

    // Full screen always has the mode's size.
    fullscreen = 1;
    ASSERT_NE(plixOpenWindow(1, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    EXPECT_EQ(screenWidth, 1024);
    EXPECT_EQ(screenHeight, 768);
    plixCloseWindow();
    // These are globals, put back to zero so that the size set here is not left behind.
    windowedWidth = windowedHeight = 0;
}

// The demo window is a new context: what the state helper sent to the first window's
// context must not let it leave out the same request on the new one.
TEST_F(WindowTest, ReopenedWindowStartsTheStateHelperAfresh)
{
    displayModeIndex = 2;
    ASSERT_NE(plixOpenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    enableCap(GL_BLEND);
    // GL's default blend function is GL_ONE, GL_ZERO, so on a new context it is the destination
    // factor that shows whether this request was really sent.
    setBlendFunc(GL_ONE, GL_ONE);
    ASSERT_TRUE(glIsEnabled(GL_BLEND));
    ASSERT_EQ(plixReopenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc, 0), 1);
    ASSERT_FALSE(glIsEnabled(GL_BLEND)) << "a new context starts with blending off";
    // The same two requests as before the reopen. A helper still trusting what it sent to the old
    // context would skip them, leaving blending off and the destination factor at GL_ZERO.
    enableCap(GL_BLEND);
    setBlendFunc(GL_ONE, GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE);
    plixCloseWindow();
}

TEST_F(WindowTest, ToggleSwitchesToFullScreenAtTheWindowsSizeAndBack)
{
    displayModeIndex = -1; // windowed in the current mode, 1024 x 768
    ASSERT_NE(plixOpenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    ASSERT_EQ(plixReopenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc, 0), 1);
    // Kept for the comparison after both toggles, which must change the window in place: a window
    // made anew would come with a new context.
    PlatformWindow* window = plixDemoWindow();
    ASSERT_FALSE(headlessWindowFullscreen(window));

    ASSERT_TRUE(plixToggleFullscreen());
    EXPECT_EQ(fullscreen, 1);
    EXPECT_TRUE(headlessWindowFullscreen(window));
    // An assertion and not an expectation, because the next lines read through the pointer.
    ASSERT_NE(headlessSwitchedMode(), nullptr);
    EXPECT_EQ(headlessSwitchedMode()->width, 1024);
    EXPECT_EQ(headlessSwitchedMode()->height, 768);
    EXPECT_FALSE(headlessCursorShown);
    EXPECT_EQ(screenWidth, 1024) << "the picture keeps its size";

    ASSERT_TRUE(plixToggleFullscreen());
    EXPECT_EQ(fullscreen, 0);
    EXPECT_FALSE(headlessWindowFullscreen(window));
    EXPECT_EQ(headlessSwitchedMode(), nullptr) << "the desktop mode is back";
    EXPECT_TRUE(headlessCursorShown);
    EXPECT_EQ(plixDemoWindow(), window) << "the same window and context";
    plixCloseWindow();

    // A window of a size no listed mode has stays a window, and says why.
    windowedWidth = 1000;
    // The display mode index is still -1, but the toggle looks for a mode of the window's own
    // size, and no listed mode has 1000 x 562.
    windowedHeight = 562;
    ASSERT_NE(plixOpenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    ASSERT_EQ(plixReopenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc, 0), 1);
    ::testing::internal::CaptureStderr();
    // Only the toggle runs while stderr is captured, and the whole text is compared, so an extra
    // line would fail too. The list holds five modes but the message names three sizes, so a size
    // shared by several modes appears once.
    EXPECT_FALSE(plixToggleFullscreen());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "ombravel: no full screen: no listed display mode is 1000 x 562; listed sizes: 1024x768 "
                    "1280x720 640x480\n");
    EXPECT_EQ(fullscreen, 0);
    EXPECT_FALSE(headlessWindowFullscreen(plixDemoWindow()));
    EXPECT_EQ(headlessSwitchedMode(), nullptr);
    windowedWidth = windowedHeight = 0;
}

TEST_F(WindowTest, FullscreenSwitchesOnceHidesTheCursorAndCloseRestoresBoth)
{
    fullscreen = 1;
    displayModeIndex = 4; // 640 x 480 at 75 Hz
    ASSERT_NE(plixOpenWindow(1, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    const DisplayMode* switched = headlessSwitchedMode();
    ASSERT_NE(switched, nullptr);
    EXPECT_EQ(switched->width, 640);
    EXPECT_EQ(switched->refreshRate, 75);
    EXPECT_FALSE(headlessCursorShown);

    // The reopen replaces the first window by the demo window while full screen stays on. The mode
    // and the cursor must come through that exchange unchanged, to be restored by the close alone.
    ASSERT_EQ(plixReopenWindow(1, 16, kDemoTitle, 0, 0, plixWindowProc, 0), 1);
    EXPECT_FALSE(headlessCursorShown) << "the demo window leaves the cursor as it is";
    EXPECT_EQ(plixFirstWindow(), nullptr);
    // The demo window's class name ends in a space, unlike the title text.
    EXPECT_STREQ(windowClassName(plixDemoWindow()), "VOXA: Ombravel ");

    plixCloseWindow();
    EXPECT_EQ(headlessSwitchedMode(), nullptr);
    EXPECT_TRUE(headlessCursorShown);
    EXPECT_EQ(plixDemoWindow(), nullptr);
    // A count of zero shows that the mode was restored without a warning.
    EXPECT_EQ(lastMessage.count, 0);
}

TEST_F(WindowTest, FirstWindowDestructionPostsNoQuitButTheDemoWindowsDoes)
{
    ASSERT_NE(plixOpenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    ASSERT_EQ(plixReopenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc, 0), 1);
    // The flag is down again once the reopen is over, so destroying the demo window later counts
    // as a real end.
    EXPECT_EQ(recreatingWindow, 0);
    // Read between the two destructions, so a quit posted for the first window cannot be taken for
    // the demo window's.
    EXPECT_TRUE(takeMessages().empty());

    plixCloseWindow();
    const auto messages = takeMessages();
    // Must hold before element 0 is read.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WINDOW_QUIT);
    EXPECT_EQ(messages[0].window, nullptr);
}

TEST_F(WindowTest, UnreadableModeGivesNoWindow)
{
    displayModeIndex = 5; // one past the list
    // Both calls report the failure by their result alone, null here and 0 from the reopen, with
    // no message shown.
    EXPECT_EQ(plixOpenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    EXPECT_EQ(plixReopenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc, 0), 0);
    EXPECT_EQ(lastMessage.count, 0);
}

TEST_F(WindowTest, WindowThatCannotBeMadeWarnsRegisterClassFailed)
{
    headlessLimits.failWindow = true;
    EXPECT_EQ(plixOpenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    EXPECT_STREQ(lastMessage.text, "RegisterClass failed");
    EXPECT_FALSE(lastMessage.fatal);
    EXPECT_EQ(plixReopenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc, 0), 0);
    // One warning from each of the two calls: a failed open does not silence the reopen.
    EXPECT_EQ(lastMessage.count, 2);
}

TEST_F(WindowTest, MissingPixelFormatIsFatalNamingTheRequest)
{
    headlessLimits.failPixelFormat = true;
    // The exit happens in a child process, so this test goes on to its second request. The last
    // argument, 1 or 0 for multisampling, decides which of the two texts is shown.
    EXPECT_EXIT(plixReopenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc, 1), ::testing::ExitedWithCode(1),
                "VOXA: Ombravel: error: Did not find any suitable pixelformats with multisampling, try without FSAA");
    EXPECT_EXIT(plixReopenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc, 0), ::testing::ExitedWithCode(1),
                "VOXA: Ombravel: error: Did not find any suitable pixelformats without multisampling, try with FSAA");
}

TEST_F(WindowTest, MultisampledDemoWindowHasFourSamples)
{
    ASSERT_NE(plixOpenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    // Starts at -1 because 0 is the expected answer: a query that wrote nothing must not pass.
    GLint samples = -1;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 0) << "the first window is single-sampled";
    ASSERT_EQ(plixReopenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc, 1), 1);
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);
    GLint alpha = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    EXPECT_EQ(alpha, 8);
}

TEST_F(WindowTest, FailedRestoreWarnsWithTheResultName)
{
    struct Case {
        int result;
        const char* text;
    };
    // The last row is a result without a name, for which the text stops after the colon and space.
    const Case cases[] = {
        {DISPLAY_CHANGE_RESTART, "Error restoring display mode: DISP_CHANGE_RESTART"},
        {DISPLAY_CHANGE_BADFLAGS, "Error restoring display mode: DISP_CHANGE_BADFLAGS"},
        {DISPLAY_CHANGE_FAILED, "Error restoring display mode: DISP_CHANGE_FAILED"},
        {DISPLAY_CHANGE_BADMODE, "Error restoring display mode: DISP_CHANGE_BADMODE"},
        {DISPLAY_CHANGE_NOTUPDATED, "Error restoring display mode: DISP_CHANGE_NOTUPDATED"},
        {-7, "Error restoring display mode: "},
    };
    for (const Case& c : cases) {
        headlessRestoreResult = c.result;
        lastMessage.count = 0;
        // No window is opened in this test. The close decides by this flag whether there is a
        // display mode to restore.
        fullscreen = 1;
        plixCloseWindow();
        EXPECT_EQ(lastMessage.count, 1);
        EXPECT_STREQ(lastMessage.text, c.text);
        EXPECT_FALSE(lastMessage.fatal);
        // The failing result is still in place, so a count of zero after the second close proves
        // that no restore was tried.
        fullscreen = 0;
        lastMessage.count = 0;
        plixCloseWindow(); // windowed: no restore, no warning
        EXPECT_EQ(lastMessage.count, 0);
    }
}

TEST_F(WindowTest, LosingTheDisplayIsFatalAndStillRestoresTheMode)
{
    // Runs inside the death test's child process, so the hooks, the globals and the failing
    // restore it sets do not reach the parent.
    auto runAndLose = [] {
        plixInstallHooks(); // the fatal path closes the window through them
        fullscreen = 1;
        displayModeIndex = 4;
        plixOpenWindow(1, 16, kDemoTitle, 0, 0, plixWindowProc);
        plixReopenWindow(1, 16, kDemoTitle, 0, 0, plixWindowProc, 0);
        // A failing restore shows its warning, so the child's output proves it was tried.
        headlessRestoreResult = DISPLAY_CHANGE_FAILED;
        headlessLoseDisplay("the demo window was destroyed by another program");
    };
    // The order of the two lines matters: the fatal message comes out first, and the window is
    // closed, with its restore, after it.
    EXPECT_EXIT(runAndLose(), ::testing::ExitedWithCode(1),
                "VOXA: Ombravel: error: the demo window was destroyed by another program\n"
                "VOXA: Ombravel: warning: Error restoring display mode: DISP_CHANGE_FAILED");

    // With the developer variable the message is shown and the caller goes on.
    setenv("FUCK_PLIX", "1", 1);
    // Set again here because the lambda changed only the child's copy.
    fullscreen = 1;
    ASSERT_NE(plixOpenWindow(1, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    headlessLoseDisplay("lost the connection to the display :5");
    // Removed before the checks, so that a fatal message in a later test ends the program again.
    unsetenv("FUCK_PLIX");
    EXPECT_STREQ(lastMessage.text, "lost the connection to the display :5");
    // The message keeps its fatal mark even though the call returned.
    EXPECT_TRUE(lastMessage.fatal);
}
