// The capture tool's command line: what range of the demo to render, at what size and
// rate, into which files, with how many worker processes, and which share of a range
// split among several machines.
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
    int supersample = 1; // draw at this many times the size, then scale down
    int jobs = 0;        // 0: chosen from the machine's cores and free memory
    std::string outDir = "out";
    std::string videoPath; // empty: PNG frames and tune.wav into outDir
    bool lossless = false; // FFV1 and FLAC instead of H.264 and AAC
    int partIndex = 1;     // this process draws piece partIndex of partCount (1-based)
    int partCount = 1;
    std::string joinDir; // set: encode the PNG frames found there instead of drawing
    bool quiet = false;
};

enum class ParseResult { Run, Help, Bad };

// Fills options from argv (argv[0] is the program). On Bad, error holds one sentence
// naming the argument at fault.
ParseResult parseCaptureArguments(int argc, const char* const* argv, CaptureOptions* options, std::string* error);

const char* captureUsage();
// The one line a refused argument gets: "ombravel-capture: <error>; try --help".
std::string captureErrorLine(const std::string& error);

// Limits the arguments are checked against, before any arithmetic on them: with these the
// frame grid's numbers (milliseconds, sound frames, pixels) stay far inside 64 bits.
inline constexpr double kMaxBlocks = 38.0;
inline constexpr int kMaxFps = 1000;
inline constexpr int kMinSide = 64;
inline constexpr int kMaxSide = 8192;
inline constexpr int kMaxSupersample = 3;
inline constexpr int kMaxJobs = 64;
inline constexpr int kMaxParts = 100000;
