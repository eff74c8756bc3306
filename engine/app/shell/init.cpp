// plixInit, in the order the later steps rely on: the texture-space sizes need the mode
// of the first window, and the demo window exists before anything touches GL state.
#include "engine/app/shell/init.h"

#include "engine/app/overlay/stats.h"
#include "engine/app/shell/checks.h"
#include "engine/app/shell/input.h"
#include "engine/app/shell/settings.h"
#include "engine/app/shell/window.h"
#include "engine/base/fatal.h"
#include "engine/base/globals.h"
#include "engine/base/hooks.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/shaders.h"
#include "engine/graphics/texture/texture.h"
#include "platform/common/termination.h"
#include "platform/window/display.h"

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
