// Start-up's side of the hook record: the loading bar, the swap and the window close that
// the lower libraries reach through it.
#include "engine/render/viewport.h"
#include "engine/shell/hooks.h"
#include "engine/shell/window.h"

void plixInstallHooks()
{
    plixHooks.assetCreated = drawLoadingStep;
    plixHooks.presentFrame = plixSwapBuffers;
    plixHooks.closeWindow = plixCloseWindow;
}
