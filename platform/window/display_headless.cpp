// A fixed display for tests and capture: a short mode list of the kinds a real adapter
// reports (one too large for the setup filter, one at 16 bits), switched only on paper.
#include "platform/window/display.h"
#include "platform/window/window_headless.h"

#include <vector>

int headlessRestoreResult = DISPLAY_CHANGE_SUCCESSFUL;

namespace
{

const std::vector<DisplayMode> defaultModes = {
    {"headless", 1600, 1200, 32, 60}, {"headless", 1024, 768, 32, 60}, {"headless", 1280, 720, 32, 60},
    {"headless", 800, 600, 16, 60},   {"headless", 640, 480, 32, 75},
};
constexpr int kDefaultCurrent = 1;

std::vector<DisplayMode> modes = defaultModes;
int current = kDefaultCurrent;
DisplayMode switched{};
bool isSwitched = false;

} // namespace

void headlessSetModes(const DisplayMode* list, int count, int currentIndex)
{
    if (!list) {
        modes = defaultModes;
        current = kDefaultCurrent;
    } else {
        modes.assign(list, list + count);
        current = currentIndex;
    }
    isSwitched = false;
}

const DisplayMode* headlessSwitchedMode()
{
    return isSwitched ? &switched : nullptr;
}

bool displayOpen(const char**)
{
    return true;
}

bool displayGetMode(int index, DisplayMode* mode)
{
    if (index == -1)
        index = current;
    if (index < 0 || index >= static_cast<int>(modes.size()))
        return false;
    *mode = modes[index];
    return true;
}

int displaySetMode(const DisplayMode* mode)
{
    if (!mode) {
        isSwitched = false;
        return headlessRestoreResult;
    }
    switched = *mode;
    isSwitched = true;
    return DISPLAY_CHANGE_SUCCESSFUL;
}
