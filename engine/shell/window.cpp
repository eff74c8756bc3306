// Placeholder until the window layer lands.
#include "engine/shell/window.h"

PlatformWindow* plixOpenWindow(int, int, const char*, int, int, WindowProc) { return nullptr; }
int plixReopenWindow(int, int, const char*, int, int, WindowProc, int) { return 0; }
void plixCloseWindow() {}
void plixSwapBuffers() {}
