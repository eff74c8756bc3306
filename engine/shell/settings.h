// The settings the setup dialog hands over when Run is pressed, and the rule by which it
// lists display modes.
#pragma once

#include "platform/display.h"

// The setup dialog's mode filter: 640..1280 x 360..1024 (any size when showAll), and at
// least 32 bits per pixel.
bool dialogAcceptsMode(const DisplayMode& mode, bool showAll);

// Stores one of the three aspect choices (0 = 4:3, 1 = 16:10, 2 = 16:9) into aspectRatio
// and aspectScale; false for any other value.
bool setAspectChoice(int choice);

// Stands in for the setup dialog until it exists: behaves as if Run were pressed on the
// dialog's initial choices (the first mode the filter accepts, 4:3, Fullscreen on, Loop and
// Anti-alias off). Returns the dialog result, 1 for Run.
int chooseSettingsWithoutDialog();
