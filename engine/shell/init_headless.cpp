// plixInit without the setup dialog: the same steps in the same order from the first
// window on, so a program that picks its own mode runs the real checks and set-up.
#include "engine/shell/init_headless.h"

#include "engine/render/flags.h"
#include "engine/render/shaders.h"
#include "engine/shell/checks.h"
#include "engine/shell/fatal.h"
#include "engine/shell/globals.h"
#include "engine/shell/hooks.h"
#include "engine/shell/init.h"
#include "engine/shell/input.h"
#include "engine/shell/window.h"
#include "engine/texture/texture.h"
#include "platform/display.h"

void plixInitChosen()
{
    // Before anything can fail: a fatal error must find the window close to call.
    plixInstallHooks();

    const char* noDisplay = nullptr;
    if (!displayOpen(&noDisplay))
        plixFatal(noDisplay);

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
