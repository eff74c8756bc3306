// The capture tool's command line: what range of the demo to render, at what size and
// rate, into which files, and with how many worker processes.
#pragma once

#include <string>

struct CaptureOptions {
    double startBlocks = 0.0;
    double endBlocks = 38.0;
    int fps = 60;
    int width = 1280;
    int height = 720;
    int aspectChoice = 2; // 0 = 4:3, 1 = 16:10, 2 = 16:9, as the setup dialog numbers them
    bool antiAlias = false;
    int jobs = 1;
    std::string outDir = "out";
    std::string videoPath; // empty: PNG frames and tune.wav into outDir
    bool quiet = false;
};

enum class ParseResult { Run, Help, Bad };

// Fills options from argv (argv[0] is the program). On Bad, error holds one sentence
// naming the argument at fault.
ParseResult parseCaptureArguments(int argc, const char* const* argv, CaptureOptions* options, std::string* error);

const char* captureUsage();

// Limits the arguments are checked against.
inline constexpr int kMaxFps = 1000;
inline constexpr int kMinSide = 64;
inline constexpr int kMaxSide = 8192;
inline constexpr int kMaxJobs = 64;
