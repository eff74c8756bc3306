// Between the SDL display and window backends: the mode full-screen windows switch to.
#pragma once

#include <SDL.h>

// The mode set by displaySetMode, or null when the desktop mode is wanted.
const SDL_DisplayMode* displayRequestedMode();

// Puts every full-screen window into the requested mode; false when SDL refuses.
bool windowApplyDisplayMode();

// True once the display failed under the program (an X error, a lost connection): a
// message box on it could not be trusted to show or to return.
bool displayFailed();
// True once no call may reach SDL's display connection any more (an X error inside the GL
// library, or the connection lost).
bool displayUnusable();

// After such a failure, with a full-screen mode switched: puts the desktop's configuration
// back through a connection of its own. Does nothing otherwise.
void displayRestoreAfterFailure();
