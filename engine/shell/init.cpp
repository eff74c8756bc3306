// plixInit, in the order the later steps rely on: the texture-space sizes need the mode
// of the first window, and the demo window exists before anything touches GL state.
#include "engine/shell/init.h"

#include "engine/overlay/stats.h"
#include "engine/render/flags.h"
#include "engine/render/shaders.h"
#include "engine/shell/checks.h"
#include "engine/shell/fatal.h"
#include "engine/shell/globals.h"
#include "engine/shell/hooks.h"
#include "engine/shell/input.h"
#include "engine/shell/settings.h"
#include "engine/shell/window.h"
#include "engine/texture/texture.h"
#include "platform/display.h"
#include "platform/termination.h"

#include <cstdlib>

namespace
{

void openDisplay()
{
    // Before the dialog lists modes there must be a display at all.
    const char* noDisplay = nullptr;
    if (!displayOpen(&noDisplay))
        plixFatal(noDisplay);
}

// Everything after the settings are chosen: the first window, the texture space, the
// capability checks (which open the demo window) and the resources later steps expect.
void startWithSettings()
{
    if (!plixOpenWindow(fullscreen, 16, kDemoTitle, 0, 0, plixWindowProc))
        plixFatal("Error occured while creating a window!");

    texSpaceWidth = nextPowerOfTwo(screenWidth);
    texSpaceHeight = nextPowerOfTwo(static_cast<int>(pictureHeight()));

    plixCheckGL();
    plixCheckColorDepth();
    plixStatsInit();
    whiteTexture = createSolidTexture(1, 1, 255, 255, 255, 255, TF_NO_MIPMAP);
    plixInitShaders();
}

} // namespace

void plixInit()
{
    // Before anything can fail: a fatal error must find the window close to call. Before the
    // display opens: SIGTERM and SIGINT end the program in order from here on.
    plixInstallHooks();
    terminationWatch();
    fullscreen = 1;
    screenWidth = 1024;
    screenHeight = 768;

    openDisplay();
    if (presetSettings) {
        // Settings from the command line: a size no listed mode has is a usage error.
        if (!applyPresetSettings(*presetSettings))
            std::exit(2);
    } else if (plixSetupDialog() != 1) {
        std::exit(0);
    }
    startWithSettings();
}

void plixInitChosen()
{
    plixInstallHooks();
    openDisplay();
    startWithSettings();
}
