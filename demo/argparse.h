// Command-line parsing shared by the demo and the capture tool: one spelling for every kind
// of value (sizes, aspect names, block numbers, whole numbers in a range, text), "--opt value"
// and "--opt=value", -h and --help, and one set of words for what is refused, so that the
// programs accept and refuse the same arguments and say why in the same way.
//
// Use: fill an ArgReader with argv and the program's option table, call argNext until it
// returns End, and for each Option read its value with one of the arg* readers:
//
//     ArgReader args{argc, argv, kOptions, kOptionCount};
//     for (ArgStep step; (step = argNext(&args)) != ArgStep::End;) {
//         if (step == ArgStep::Help) ...print the usage, exit 0
//         if (step == ArgStep::Bad) ...print argErrorLine("prog", args.error), exit 2
//         if (args.option == kModeOption && !argSize(&args, 320, 180, 16384, 16384, &w, &h)) ...exit 2
//     }
#pragma once

#include <string>

// One option of a program's table. A switch has no value name.
struct ArgOption {
    const char* name;            // the long spelling, "--mode"
    const char* valueName;       // what the value is, for messages: "WxH"; null for a switch
    const char* alias = nullptr; // a short spelling, such as "-V"; null for none
};

enum class ArgStep {
    Option, // an option of the table: option is its index, value its text (null for a switch)
    Help,   // -h or --help
    End,    // no arguments left
    Bad,    // error says which argument is wrong and how
};

struct ArgReader {
    int argc;
    const char* const* argv; // argv[0] is the program and is skipped
    const ArgOption* options;
    int optionCount;
    int next = 1;                // the argument read next
    int option = -1;             // after Option: index into options
    const char* value = nullptr; // after Option: the value, null for a switch
    std::string error = {};      // after Bad or a refused value: one sentence naming the argument
};

// Reads the next argument. A value is taken from "--opt=value" or from the argument after
// "--opt", unless that one starts with "--" (then the value is missing). A switch given a
// value, an unknown option and a stray argument are Bad.
ArgStep argNext(ArgReader* reader);

// Readers of the value of the option argNext just returned. Each returns true with the
// value stored, or false with reader->error set and the output left as it was.
//   argSize:   "WxH" (x or X), each side a whole number; the size within min..max both ways.
//   argAspect: "4:3", "16:10" or "16:9", stored as 0, 1, 2 (the setup dialog's numbers).
//   argBlocks: a block number, digits with an optional fraction ("12", "12.5"), low..high.
//   argInt:    a whole number, digits only (a minus sign when low < 0), low..high.
//   argText:   any text but the empty one.
bool argSize(ArgReader* reader, int minWidth, int minHeight, int maxWidth, int maxHeight, int* width, int* height);
bool argAspect(ArgReader* reader, int* choice);
bool argBlocks(ArgReader* reader, double low, double high, double* blocks);
bool argInt(ArgReader* reader, int low, int high, int* value);
bool argText(ArgReader* reader, std::string* text);

// The one line a program prints for a bad argument: "<program>: <error>; try --help".
std::string argErrorLine(const char* program, const std::string& error);
