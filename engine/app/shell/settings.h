// The setup dialog: which display modes it lists and how, its aspect table, the procedure
// that fills it and stores the choices on Run, and the same choices taken from the
// command line when the dialog is skipped.
#pragma once

#include "platform/dialog/dialog.h"
#include "platform/window/display.h"

#include <cstddef>

// Template, controls (by id) and banner of the setup dialog.
inline constexpr int SETUP_DIALOG = 101;
inline constexpr int ID_RUN = 1001;
inline constexpr int ID_EXIT = 1002;
inline constexpr int ID_FULLSCREEN = 1003;
inline constexpr int ID_LOOP = 1004;
inline constexpr int ID_MODE_LIST = 1005;
inline constexpr int ID_ASPECT_LIST = 1006;
inline constexpr int ID_ANTI_ALIAS = 102;
inline constexpr int SETUP_BANNER = 2001;

// The mode filter: 640..1280 x 360..1024 (any size when showAll), and at least 32 bits
// per pixel.
bool dialogAcceptsMode(const DisplayMode& mode, bool showAll);

// One mode list line: "<device>: <w> x <h>, <bpp> bpp <Hz> Hz".
void formatModeLine(const DisplayMode& mode, char* line, size_t size);

// Stores one of the three aspect choices (0 = 4:3, 1 = 16:10, 2 = 16:9) into aspectRatio
// and aspectScale; false for any other value, which leaves both as they were.
bool setAspectChoice(int choice);

// The dialog procedure: fills the lists on DIALOG_INIT, paints the banner, and on Run
// writes fullscreen, loopDemo, antiAlias, displayModeIndex, aspectRatio and aspectScale
// and ends with 1; Exit (or the dialog torn down) ends with 0. Every failed control call
// is fatal with its own code.
int setupDialogProcedure(DialogWindow* dialog, DialogEvent event, int id);

// Shows the dialog modally; its result, 1 for Run. A dialog that cannot be shown is fatal.
int plixSetupDialog();

// The dialog's choices given up front (the command line). The defaults are the dialog's
// initial state: Fullscreen on, Loop and Anti-alias off, the first listed mode, 4:3.
struct PresetSettings {
    int fullscreen = 1;
    int loop = 0;
    int antiAlias = 0;
    // 0: the first listed mode. Full screen: the first listed mode of this size. Windowed:
    // the window's size, any that fits the display, listed or not.
    int modeWidth = 0;
    int modeHeight = 0;
    int aspect = -1; // 0 = 4:3, 1 = 16:10, 2 = 16:9; -1: 4:3, or windowed the window's shape
};

// When set before plixInit, it is applied in place of showing the dialog.
extern const PresetSettings* presetSettings;

// The smallest window the command line takes.
inline constexpr int kMinWindowWidth = 320;
inline constexpr int kMinWindowHeight = 180;

// The aspect choice nearest to the shape width x height (by the ratio of the ratios).
int aspectChoiceFor(int width, int height);

// Writes the settings as Run would with these choices, and windowedWidth/windowedHeight
// for a window of its own size. "Could not find any suitable display modes" is fatal as in
// the dialog. A full-screen size that no listed mode has, or a window larger than the
// display, returns false after one line on standard error naming the sizes there are.
bool applyPresetSettings(const PresetSettings& preset);
