// The window procedure of both windows: the quit request on destruction, Esc (and q), the
// developer keys that freeze, step and seek the timeline (Pause or Space, PageUp / PageDown
// or Left / Right, Home), and f between window and full screen.
#pragma once

#include "platform/window/window_backend.h"

// The step of PageUp and PageDown while frozen: 1/256 block.
inline constexpr float FREEZE_STEP = 0.00390625f;

intptr_t plixWindowProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam);

// The clock the keys read and seek; the music's by default. Tests put a fake clock here.
extern float (*inputMusicTime)();
extern void (*inputMusicSeek)(float blocks);
// What f does: plixToggleFullscreen by default.
extern bool (*inputToggleFullscreen)();
