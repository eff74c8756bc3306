// Display modes of the primary display: enumeration by number (-1 = the mode in use),
// switching to one of them for full-screen use, and restoring the desktop mode.
//
// Contract:
// - displayOpen() once before anything else here; false means there is no display the
//   program can show a window on, and *error (when given) says what is missing.
// - displayGetMode(n) fills mode number n, counting from 0 in the display's own order, and
//   returns false past the last one; -1 reads the current mode. Bits per pixel are bytes
//   per pixel times 8, so a 24-bit visual stored in 32-bit pixels reports 32.
// - displaySetMode(mode) switches for full-screen windows; displaySetMode(nullptr) goes
//   back to the desktop mode. Both return a DisplayChange result.
#pragma once

// Result codes of a mode change, numbered like the classic display-change results.
enum DisplayChange : int {
    DISPLAY_CHANGE_SUCCESSFUL = 0,
    DISPLAY_CHANGE_RESTART = 1,
    DISPLAY_CHANGE_FAILED = -1,
    DISPLAY_CHANGE_BADMODE = -2,
    DISPLAY_CHANGE_NOTUPDATED = -3,
    DISPLAY_CHANGE_BADFLAGS = -4,
};

struct DisplayMode {
    char deviceName[32];
    int width;
    int height;
    int bitsPerPixel;
    int refreshRate; // Hz; 0 when the display does not say
};

bool displayOpen(const char** error);
bool displayGetMode(int index, DisplayMode* mode);
int displaySetMode(const DisplayMode* mode);
