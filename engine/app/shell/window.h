// The demo's window, display mode and GL context: a first window with a plain pixel
// format for the capability checks, then the demo window with the chosen attributes.
#pragma once

#include "platform/window/window_backend.h"

PlatformWindow* plixOpenWindow(int fullscreenFlag, int depth, const char* title, int x, int y, WindowProc procedure);
int plixReopenWindow(int fullscreenFlag, int depth, const char* title, int x, int y, WindowProc procedure,
                     int multisample);
void plixCloseWindow();
void plixSwapBuffers();

// Switches the demo window between a window and full screen at the size it has, which
// full screen needs a listed display mode of (then the display switches to it; leaving
// full screen gives the desktop mode back). Without such a mode, or without a demo window,
// it says why on standard error and changes nothing. True when it switched.
bool plixToggleFullscreen();

// Class styles and window styles, kept with their classic values: the class style says
// whether the window is windowed, the window style whether it is a full-screen popup.
inline constexpr unsigned CLASS_STYLE_FULLSCREEN = 0;
inline constexpr unsigned CLASS_STYLE_WINDOWED = 3;              // redraw on horizontal and vertical resize
inline constexpr unsigned WINDOW_STYLE_FULLSCREEN = 0x90000000u; // popup, visible
inline constexpr unsigned WINDOW_STYLE_WINDOWED = 0x10c80000u;   // visible, caption, system menu

// Registers the window identity and creates the window with its GL configuration. When
// the window cannot be made it warns "RegisterClass failed" and returns null; when only
// the configuration is missing it returns null silently and sets *noPixelFormat.
PlatformWindow* plixCreateWindow(const char* className, const char* title, unsigned classStyle, unsigned windowStyle,
                                 int x, int y, int width, int height, WindowProc procedure,
                                 const WindowAttributes& attributes, bool* noPixelFormat);

// Name of a display-change result for the restore warning; "" for unknown codes.
const char* displayChangeName(int result);

// The windows currently open (null when none), for the capability checks and tests.
PlatformWindow* plixFirstWindow();
PlatformWindow* plixDemoWindow();
