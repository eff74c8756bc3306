// The demo's window, display mode and GL context: a first window with a plain pixel
// format for the capability checks, then the demo window with the chosen attributes.
#pragma once

#include <cstdint>

struct PlatformWindow;

// The window procedure signature shared by both windows (see plixWindowProc).
using WindowProc = intptr_t (*)(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam);

PlatformWindow* plixOpenWindow(int fullscreenFlag, int depth, const char* title, int x, int y, WindowProc procedure);
int plixReopenWindow(int fullscreenFlag, int depth, const char* title, int x, int y, WindowProc procedure, int multisample);
void plixCloseWindow();
void plixSwapBuffers();
