// The program's command line, for scripted runs, launchers and developers (usageText has
// them all). Any option but --help and --version skips the setup dialog; what the options
// leave unset keeps the dialog's initial choices, except that a window without --aspect
// takes the aspect of its own shape.
#pragma once

#include "engine/app/shell/settings.h"

#include <string>

// The program's version and that of the engine it is built on, for --version.
inline constexpr const char* kDemoVersion = "1.1";
inline constexpr const char* kEngineVersion = "1.1";

struct CommandLine {
    bool help = false;
    bool version = false;
    bool benchmark = false;  // the timedemo: the whole demo as fast as it draws, then a table
    bool skipDialog = false; // some option was given
    PresetSettings preset;   // what the dialog would have been told
    bool stats = false;
    float startBlock = 0.0f;
};

// Parses argv[1..argc-1]. -h/--help and --version/-V end the reading at once. False, with a
// one-line reason in *error naming the argument, for anything it does not take: unknown
// options, missing or malformed values, stray arguments.
bool parseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error);

// The usage text, ending in a newline.
const char* usageText();

// Where data/ is when the working directory has none: the directory beside the
// executable, or its parent (the tree a build directory sits in), whichever holds a data/
// directory. Empty when the working directory has data/ or no candidate does.
std::string dataFallbackRoot(const std::string& executablePath);

// Moves to dataFallbackRoot of this process's own executable, when there is one; a failed
// move is reported on standard error under the program's name.
void moveToDataRoot(const char* programName);
