// plixWindowProc. Frozen means frozenTime != 0, so a freeze at time 0, or a step that
// lands exactly on 0, leaves the timeline running.
#include "engine/shell/input.h"

#include "engine/music/music.h"
#include "engine/shell/globals.h"

#include <cmath>

float (*inputMusicTime)() = plixMusicTime;
void (*inputMusicSeek)(float blocks) = plixMusicSeek;

namespace {

// The start of the block before or after the one playing: floor to a whole block first,
// so PageUp at 3.7 goes to 2, not 3.
void seekBlocks(int delta)
{
    const int block = static_cast<int>(std::floor(inputMusicTime()));
    inputMusicSeek(static_cast<float>(block + delta));
}

void keyDown(uintptr_t key)
{
    const bool frozen = frozenTime != 0.0f;
    switch (key) {
    case VK_PAUSE:
        frozenTime = frozen ? 0.0f : inputMusicTime();
        break;
    case VK_ESCAPE:
        ++quitCounter;
        break;
    case VK_PRIOR:
        if (frozen)
            frozenTime -= FREEZE_STEP;
        else
            seekBlocks(-1);
        break;
    case VK_NEXT:
        if (frozen)
            frozenTime += FREEZE_STEP;
        else
            seekBlocks(+1);
        break;
    case VK_HOME:
        inputMusicSeek(0.0f);
        break;
    default:
        break;
    }
}

} // namespace

intptr_t plixWindowProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WINDOW_DESTROY) {
        if (!recreatingWindow)
            windowPostQuit(0);
    } else if (message == WINDOW_KEYDOWN) {
        keyDown(wParam);
    }
    return windowDefaultProc(window, message, wParam, lParam);
}
