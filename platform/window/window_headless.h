// Controls of the headless window backend, for tests that need a display unlike the
// default one: another mode list, fewer samples, a 16-bit colour buffer, no attribute
// choice, or a window that cannot be made.
#pragma once

#include "platform/window/display.h"

struct HeadlessLimits {
    int maxSamples = 4;           // multisample requests above this find no configuration
    bool rgb565 = false;          // every context gets a 5-6-5 colour buffer
    bool attributeChoice = true;  // what windowHasAttributeChoice answers
    bool failWindow = false;      // windowCreate fails with NoWindow
    bool failPixelFormat = false; // windowCreate fails with NoPixelFormat
};
extern HeadlessLimits headlessLimits;

// Replaces the fixed mode list; current is the index that -1 reads. Null restores the
// default list.
void headlessSetModes(const DisplayMode* modes, int count, int current);
// The mode last switched to, or null after a restore (or before any switch).
const DisplayMode* headlessSwitchedMode();
// Result displaySetMode(nullptr) gives, to exercise the restore warning.
extern int headlessRestoreResult;
// Whether the window is full screen, as made or as windowSetFullscreen last set it.
struct PlatformWindow;
bool headlessWindowFullscreen(const PlatformWindow* window);
// Cursor visibility as last set.
extern bool headlessCursorShown;
// Acts as a display that failed under the program: calls the handler given to
// windowOnDisplayLost with the reason.
void headlessLoseDisplay(const char* reason);
