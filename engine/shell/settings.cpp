// The dialog's initial choices, applied without showing it.
#include "engine/shell/settings.h"

#include "engine/shell/fatal.h"
#include "engine/shell/globals.h"

#include <cstdlib>

bool dialogAcceptsMode(const DisplayMode& mode, bool showAll)
{
    const bool sizeFits = mode.width >= 640 && mode.width <= 1280 && mode.height >= 360 && mode.height <= 1024;
    // Compared unsigned, as the mode record holds the depth: a negative value is huge.
    return (sizeFits || showAll) && static_cast<unsigned>(mode.bitsPerPixel) > 31u;
}

bool setAspectChoice(int choice)
{
    static constexpr float ratios[] = {1.3333334f, 1.6f, 1.7777778f};
    if (choice < 0 || choice > 2)
        return false;
    aspectRatio = ratios[choice];
    aspectScale = static_cast<float>(aspectRatio / 1.7777777777777777);
    return true;
}

int chooseSettingsWithoutDialog()
{
    const bool showAll = std::getenv("FUCK_PLIX") != nullptr;
    int chosen = -2;
    DisplayMode mode{};
    for (int n = 0; displayGetMode(n, &mode); ++n) {
        if (dialogAcceptsMode(mode, showAll)) {
            chosen = n;
            break;
        }
    }
    if (chosen == -2) {
        plixFatalf("Could not find any suitable display modes");
        chosen = -1; // developer mode: go on with the current mode
    }
    fullscreen = 1;
    loopDemo = 0;
    antiAlias = 0;
    displayModeIndex = chosen;
    setAspectChoice(0);
    return 1;
}
