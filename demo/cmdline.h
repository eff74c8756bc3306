// The program's command line, for scripted runs, launchers and developers:
//   ombravel [--no-dialog] [--windowed] [--mode WxH] [--aspect 4:3|16:10|16:9] [--loop]
//            [--aa] [--stats] [--start BLOCKS] [--help]
// Any option but --help skips the setup dialog; what the options leave unset keeps the
// dialog's initial choices.
#pragma once

#include "engine/shell/settings.h"

#include <string>

struct CommandLine {
    bool help = false;
    bool skipDialog = false; // some option was given
    PresetSettings preset;   // what the dialog would have been told
    bool stats = false;
    float startBlock = 0.0f;
};

// Parses argv[1..argc-1]. False, with a one-line reason in *error, for anything it does
// not take: unknown options, missing or malformed values, stray arguments.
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
