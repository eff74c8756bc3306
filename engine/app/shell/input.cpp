// plixWindowProc. Frozen means frozenTime != 0, so a freeze at time 0, or a step that
// lands exactly on 0, leaves the timeline running.
#include "engine/app/shell/input.h"

#include "engine/app/music/music.h"
#include "engine/app/shell/window.h"
#include "engine/base/globals.h"

#include <cmath>

float (*inputMusicTime)() = plixMusicTime;
void (*inputMusicSeek)(float blocks) = plixMusicSeek;
bool (*inputToggleFullscreen)() = plixToggleFullscreen;

namespace
{

// The block the last PageUp or PageDown seek went to. A seek lands on whole milliseconds,
// so the position read back until the music has played on sits a fraction below the block
// (block 1 is 7384 ms, read back as 0.99991667): a press in that window steps from the
// block aimed at, or presses coming faster than the audio buffers would be lost.
bool haveAim = false;
int aimedBlock = 0;
constexpr float kAimWindow = 0.001f; // blocks; several milliseconds at any usual tempo

// The start of the block before or after the one playing: floor to a whole block first,
// so PageUp at 3.7 goes to 2, not 3.
void seekBlocks(int delta)
{
    const float now = inputMusicTime();
    int block = static_cast<int>(std::floor(now));
    if (haveAim && now < static_cast<float>(aimedBlock) && now >= static_cast<float>(aimedBlock) - kAimWindow)
        block = aimedBlock;
    aimedBlock = block + delta;
    haveAim = true;
    inputMusicSeek(static_cast<float>(aimedBlock));
}

// The keys people try first, as the classic keys they stand for.
uintptr_t classicKey(uintptr_t key)
{
    switch (key) {
    case VK_SPACE:
        return VK_PAUSE;
    case VK_LEFT:
        return VK_PRIOR;
    case VK_RIGHT:
        return VK_NEXT;
    case 'Q':
        return VK_ESCAPE;
    default:
        return key;
    }
}

void keyDown(uintptr_t key, bool repeat)
{
    const bool frozen = frozenTime != 0.0f;
    switch (classicKey(key)) {
    case VK_PAUSE:
        haveAim = false; // the frozen steps may leave the time anywhere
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
        haveAim = false;
        inputMusicSeek(0.0f);
        break;
    case 'F':
        if (!repeat) // a held key switches once
            inputToggleFullscreen();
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
        keyDown(wParam, lParam != 0);
    }
    return windowDefaultProc(window, message, wParam, lParam);
}
