// What the SDL windows and message boxes need of the SDL display: whether it is open, its
// failure state, and the desktop put back after a failure. The display calls nothing of the
// windows: under SDL a display mode is a property of full-screen windows, so the mode switch
// (displaySetMode) lives with them in window_sdl.cpp.
#pragma once

// True once displayOpen has succeeded.
bool displayIsOpen();

// True once the display failed under the program (an X error, a lost connection, a window
// taken away): a message box on it could not be trusted to show or to return.
bool displayFailed();
// True once no call may reach SDL's display connection any more (an X error inside the GL
// library, or the connection lost).
bool displayUnusable();
// Marks the display failed; displayMarkUnusable marks it unusable and failed.
void displayMarkFailed();
void displayMarkUnusable();

// Sets the desktop's configuration noted when the display opened again, through a
// connection of its own. Does nothing when none was noted.
void displayPutDesktopBack();
