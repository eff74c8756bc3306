// Start-up's side of the hook record: the loading bar, the swap and the window close that
// the lower libraries reach through it.
#include "engine/app/shell/window.h"
#include "engine/base/hooks.h"
#include "engine/graphics/render/viewport.h"
#include "platform/common/termination.h"

#include <cstdlib>

namespace
{

// One step of the loading bar. Loading is the one long stretch before the frame loop that
// looks at nothing else, so a request from outside to end is taken here: the window goes,
// the display mode comes back, and the program ends as a quit does. No music plays yet.
void loadingStep()
{
    drawLoadingStep();
    if (terminationRequested()) {
        plixCloseWindow();
        std::exit(0);
    }
}

} // namespace

void plixInstallHooks()
{
    plixHooks.assetCreated = loadingStep;
    plixHooks.presentFrame = plixSwapBuffers;
    plixHooks.closeWindow = plixCloseWindow;
}
