// The two-window scheme: plixOpenWindow switches the display mode (full screen) and opens
// a first window with a plain configuration so the capability checks have a context;
// plixReopenWindow replaces it by the demo window chosen by attributes, with or without
// four samples. plixCloseWindow undoes all of it, also on the way out of a fatal error.
#include "engine/app/shell/window.h"

#include "engine/app/shell/settings.h"
#include "engine/base/fatal.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/gl_state.h"
#include "platform/window/display.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

PlatformWindow* firstWindow = nullptr;
PlatformWindow* demoWindow = nullptr;

WindowDesc describe(const char* className, const char* title, unsigned classStyle, unsigned windowStyle, int x, int y,
                    int width, int height, WindowProc procedure)
{
    WindowDesc desc;
    desc.className = className;
    desc.title = title;
    // The window style decides full screen; the class style only mirrors it.
    desc.fullscreen = windowStyle == WINDOW_STYLE_FULLSCREEN;
    (void)classStyle;
    desc.x = desc.fullscreen ? 0 : x;
    desc.y = desc.fullscreen ? 0 : y;
    desc.width = width;
    desc.height = height;
    desc.procedure = procedure;
    return desc;
}

// The window styles for either mode. Windowed, the client area is the mode's size: the
// window manager adds its own frame and caption around it.
unsigned classStyleFor(int fullscreenFlag)
{
    return fullscreenFlag ? CLASS_STYLE_FULLSCREEN : CLASS_STYLE_WINDOWED;
}

unsigned windowStyleFor(int fullscreenFlag)
{
    return fullscreenFlag ? WINDOW_STYLE_FULLSCREEN : WINDOW_STYLE_WINDOWED;
}

// The window's client size: the mode's, or windowed the size asked for on its own.
void windowSize(int fullscreenFlag, const DisplayMode& mode, int* width, int* height)
{
    const bool ownSize = !fullscreenFlag && windowedWidth > 0 && windowedHeight > 0;
    *width = ownSize ? windowedWidth : mode.width;
    *height = ownSize ? windowedHeight : mode.height;
}

void recordDepthBits(PlatformWindow* window)
{
    depthBits = windowDescribeFormat(window).depthBits;
}

// The demo window was destroyed by another program, or the display failed: the run ends
// through the fatal path at once, before anything is drawn into a window that is gone.
void displayLost(const char* reason)
{
    plixFatal(reason);
}

} // namespace

PlatformWindow* plixCreateWindow(const char* className, const char* title, unsigned classStyle, unsigned windowStyle,
                                 int x, int y, int width, int height, WindowProc procedure,
                                 const WindowAttributes& attributes, bool* noPixelFormat)
{
    WindowDesc desc = describe(className, title, classStyle, windowStyle, x, y, width, height, procedure);
    desc.attributes = attributes;
    WindowFailure failure = WindowFailure::None;
    PlatformWindow* window = windowCreate(desc, &failure);
    if (noPixelFormat)
        *noPixelFormat = failure == WindowFailure::NoPixelFormat;
    if (!window && failure == WindowFailure::NoWindow)
        plixWarning("RegisterClass failed");
    return window;
}

PlatformWindow* plixOpenWindow(int fullscreenFlag, int depth, const char* title, int x, int y, WindowProc procedure)
{
    windowOnDisplayLost(displayLost);
    DisplayMode mode{};
    if (!displayGetMode(displayModeIndex, &mode))
        return nullptr;
    windowSize(fullscreenFlag, mode, &screenWidth, &screenHeight);

    // The plain configuration: the mode's colour depth, the given depth bits, no alpha,
    // stencil or multisampling.
    WindowAttributes plain;
    plain.colourBits = mode.bitsPerPixel >= 24 ? 24 : mode.bitsPerPixel;
    plain.alphaBits = 0;
    plain.depthBits = depth;

    PlatformWindow* window =
        plixCreateWindow("PLIX", title, classStyleFor(fullscreenFlag), windowStyleFor(fullscreenFlag), x, y,
                         screenWidth, screenHeight, procedure, plain, nullptr);
    if (!window)
        return nullptr;
    firstWindow = window;
    if (fullscreenFlag && displaySetMode(&mode) != DISPLAY_CHANGE_SUCCESSFUL)
        return nullptr;
    windowShowCursor(!fullscreenFlag);
    if (!windowMakeCurrent(window))
        return nullptr;
    resetGLState(); // a new context: the state helper knows nothing of it yet
    recordDepthBits(window);
    return window;
}

int plixReopenWindow(int fullscreenFlag, int depth, const char* title, int x, int y, WindowProc procedure,
                     int multisample)
{
    if (firstWindow) {
        // The first window's procedure sees the destroy message; the flag tells it that
        // the program is not ending.
        recreatingWindow = 1;
        windowDestroy(firstWindow);
        recreatingWindow = 0;
        firstWindow = nullptr;
    }

    DisplayMode mode{};
    if (!displayGetMode(displayModeIndex, &mode))
        return 0;

    WindowAttributes chosen;
    chosen.colourBits = 24;
    chosen.alphaBits = 8;
    chosen.depthBits = depth;
    chosen.stencilBits = 0;
    chosen.doubleBuffer = true;
    // Without the attribute-based choice the plain configuration stands in.
    if (!windowHasAttributeChoice()) {
        chosen.colourBits = mode.bitsPerPixel >= 24 ? 24 : mode.bitsPerPixel;
        chosen.alphaBits = 0;
        multisample = 0;
    }
    chosen.samples = multisample ? 4 : 0;

    int width = 0, height = 0;
    windowSize(fullscreenFlag, mode, &width, &height);
    bool noPixelFormat = false;
    PlatformWindow* window =
        plixCreateWindow("VOXA: Ombravel ", title, classStyleFor(fullscreenFlag), windowStyleFor(fullscreenFlag), x, y,
                         width, height, procedure, chosen, &noPixelFormat);
    if (!window && noPixelFormat) {
        if (multisample)
            plixFatal("Did not find any suitable pixelformats with multisampling, try without FSAA");
        else
            plixFatal("Did not find any suitable pixelformats without multisampling, try with FSAA");
        return 0;
    }
    if (!window)
        return 0;
    demoWindow = window;
    if (!windowMakeCurrent(window))
        return 0;
    resetGLState();
    recordDepthBits(window);
    return 1;
}

const char* displayChangeName(int result)
{
    switch (result) {
    case DISPLAY_CHANGE_RESTART:
        return "DISP_CHANGE_RESTART";
    case DISPLAY_CHANGE_BADFLAGS:
        return "DISP_CHANGE_BADFLAGS";
    case DISPLAY_CHANGE_FAILED:
        return "DISP_CHANGE_FAILED";
    case DISPLAY_CHANGE_BADMODE:
        return "DISP_CHANGE_BADMODE";
    case DISPLAY_CHANGE_NOTUPDATED:
        return "DISP_CHANGE_NOTUPDATED";
    default:
        return "";
    }
}

void plixCloseWindow()
{
    // A fatal error during the capability checks leaves the first window open; it goes
    // too, quietly, as the program is ending anyway.
    if (firstWindow) {
        recreatingWindow = 1;
        windowDestroy(firstWindow);
        recreatingWindow = 0;
        firstWindow = nullptr;
    }
    if (demoWindow) {
        windowMakeCurrent(nullptr);
        windowDestroy(demoWindow);
        demoWindow = nullptr;
    }
    windowShowCursor(true);
    if (fullscreen == 1) {
        const int result = displaySetMode(nullptr);
        if (result != DISPLAY_CHANGE_SUCCESSFUL)
            plixWarningf("Error restoring display mode: %s", displayChangeName(result));
    }
}

bool plixToggleFullscreen()
{
    if (!demoWindow)
        return false;
    if (fullscreen) {
        if (!windowSetFullscreen(demoWindow, false))
            return false;
        fullscreen = 0;
        displaySetMode(nullptr);
        windowShowCursor(true);
        return true;
    }

    // The mode chosen at start, when it has the window's size; else the first listed one
    // that has.
    const bool showAll = std::getenv("FUCK_PLIX") != nullptr;
    DisplayMode mode{};
    bool found = displayModeIndex >= 0 && displayGetMode(displayModeIndex, &mode) && mode.width == screenWidth &&
                 mode.height == screenHeight && dialogAcceptsMode(mode, showAll);
    std::string sizes;
    for (int n = 0; !found && displayGetMode(n, &mode); ++n) {
        if (!dialogAcceptsMode(mode, showAll))
            continue;
        found = mode.width == screenWidth && mode.height == screenHeight;
        const std::string size = " " + std::to_string(mode.width) + "x" + std::to_string(mode.height);
        if (sizes.find(size) == std::string::npos)
            sizes += size;
    }
    if (!found) {
        std::fprintf(stderr, "ombravel: no full screen: no listed display mode is %d x %d; listed sizes:%s\n",
                     screenWidth, screenHeight, sizes.c_str());
        return false;
    }
    if (displaySetMode(&mode) != DISPLAY_CHANGE_SUCCESSFUL || !windowSetFullscreen(demoWindow, true)) {
        windowSetFullscreen(demoWindow, false);
        displaySetMode(nullptr);
        return false;
    }
    fullscreen = 1;
    windowShowCursor(false);
    return true;
}

void plixSwapBuffers()
{
    windowSwap(demoWindow);
}

PlatformWindow* plixFirstWindow()
{
    return firstWindow;
}

PlatformWindow* plixDemoWindow()
{
    return demoWindow;
}
