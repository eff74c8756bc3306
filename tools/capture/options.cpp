// Parsing is strict: a number must be the whole argument and in range, so a typo never
// turns into a capture of something else, and every value is bounded before the frame grid
// computes with it. Spellings shared with the demo (--aspect, --aa, block numbers, WxH)
// are taken as the demo takes them.
#include "tools/capture/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

bool parseBlocks(const char* text, double* out)
{
    if (!*text || std::isspace(static_cast<unsigned char>(*text)))
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (*end || errno || !std::isfinite(v) || v < 0.0 || v > kMaxBlocks)
        return false;
    *out = v;
    return true;
}

bool parseInt(const char* text, int low, int high, int* out)
{
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (*end || errno || v < low || v > high)
        return false;
    *out = int(v);
    return true;
}

bool parseSize(const std::string& text, int* width, int* height)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    return parseInt(w.c_str(), kMinSide, kMaxSide, width) && parseInt(h.c_str(), kMinSide, kMaxSide, height);
}

bool parseAspect(const std::string& text, int* choice)
{
    static const char* const names[] = {"4:3", "16:10", "16:9"};
    for (int i = 0; i < 3; ++i)
        if (text == names[i]) {
            *choice = i;
            return true;
        }
    return false;
}

// "I/N": piece I (1 to N) of N.
bool parsePart(const std::string& text, int* index, int* count)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return false;
    const std::string i = text.substr(0, slash), n = text.substr(slash + 1);
    return parseInt(n.c_str(), 1, kMaxParts, count) && parseInt(i.c_str(), 1, *count, index);
}

// What each valued option takes, for the message that refuses a value.
struct Valued {
    const char* name;
    const char* takes;
};
constexpr Valued kValued[] = {
    {"--start", "a block number from 0 to 38"},
    {"--end", "a block number from 0 to 38"},
    {"--fps", "a whole number of frames per second from 1 to 1000"},
    {"--size", "WIDTHxHEIGHT, each 64 to 8192, such as 1280x720"},
    {"--aspect", "4:3, 16:10 or 16:9"},
    {"--ss", "2 or 3 (or 1 for none)"},
    {"--jobs", "auto or a whole number from 1 to 64"},
    {"--out", "a folder"},
    {"--video", "a file name"},
    {"--part", "I/N, piece I of N equal pieces, such as 2/8"},
    {"--join", "the folder holding the frames"},
};

} // namespace

const char* captureUsage()
{
    return "usage: ombravel-capture [--start BLOCKS] [--end BLOCKS] [--fps N] [--size WxH]\n"
           "         [--aspect 4:3|16:10|16:9] [--aa] [--ss K] [--jobs N|auto] [--out DIR]\n"
           "         [--video FILE] [--lossless] [--part I/N] [--quiet]\n"
           "       ombravel-capture --join DIR --video FILE [--start ..] [--end ..] [--fps ..]\n"
           "\n"
           "Renders the demo without a display or sound device: frame k at k / fps seconds of\n"
           "the tune, for every frame whose time lies in [start, end) blocks (16 beats each).\n"
           "\n"
           "  --start BLOCKS  first demo time to capture, 0 to 38 (default 0)\n"
           "  --end BLOCKS    demo time to stop before, 0 to 38 (default 38, the end)\n"
           "  --fps N         frames per second of demo time, 1 to 1000 (default 60)\n"
           "  --size WxH      picture size in pixels, 64 to 8192 a side (default 1280x720)\n"
           "  --aspect A      display aspect the picture is letterboxed into (default 16:9)\n"
           "  --aa            four-sample anti-aliasing, as the setup dialog's Anti-alias\n"
           "  --ss K          draw at K times the size (2 or 3) and scale down: smoother edges\n"
           "  --jobs N        worker processes side by side, 1 to 64, or auto (the default:\n"
           "                  from the cores and the free memory)\n"
           "  --out DIR       where frame-NNNNNN.png and tune.wav go (default out)\n"
           "  --video FILE    one video with the sound through ffmpeg instead of PNG frames\n"
           "                  (H.264 and AAC for .mp4, .mkv, .mov; ffmpeg's choice otherwise)\n"
           "  --lossless      with --video FILE.mkv: FFV1 and FLAC, every pixel kept\n"
           "  --part I/N      only the I-th of N equal pieces of the range (for a render farm;\n"
           "                  PNG frames only, no tune.wav)\n"
           "  --join DIR      check that DIR holds every frame of the range, whole, then encode\n"
           "                  them and the sound into --video FILE\n"
           "  --quiet         print only errors and the one-line result\n"
           "  -h, --help      print this text and exit\n";
}

ParseResult parseCaptureArguments(int argc, const char* const* argv, CaptureOptions* options, std::string* error)
{
    CaptureOptions o;
    auto refuse = [&](const std::string& text) {
        if (error)
            *error = text;
        return ParseResult::Bad;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0) {
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                hasValue = true;
            }
        }
        if (arg == "--help" || arg == "-h")
            return ParseResult::Help;
        if (arg == "--aa" || arg == "--quiet" || arg == "--lossless") {
            if (hasValue)
                return refuse(arg + " takes no value");
            (arg == "--aa" ? o.antiAlias : arg == "--quiet" ? o.quiet : o.lossless) = true;
            continue;
        }
        const Valued* valued = nullptr;
        for (const Valued& v : kValued)
            if (arg == v.name)
                valued = &v;
        if (!valued)
            return refuse(arg.rfind("-", 0) == 0 ? "unknown option " + std::string(argv[i])
                                                 : "unexpected argument \"" + arg + "\"");
        if (!hasValue) {
            if (i + 1 >= argc)
                return refuse(arg + " needs a value");
            value = argv[++i];
        }
        bool ok = true;
        if (arg == "--start")
            ok = parseBlocks(value.c_str(), &o.startBlocks);
        else if (arg == "--end")
            ok = parseBlocks(value.c_str(), &o.endBlocks);
        else if (arg == "--fps")
            ok = parseInt(value.c_str(), 1, kMaxFps, &o.fps);
        else if (arg == "--size")
            ok = parseSize(value, &o.width, &o.height);
        else if (arg == "--aspect")
            ok = parseAspect(value, &o.aspectChoice);
        else if (arg == "--ss")
            ok = parseInt(value.c_str(), 1, kMaxSupersample, &o.supersample);
        else if (arg == "--jobs")
            ok = value == "auto" ? (o.jobs = 0, true) : parseInt(value.c_str(), 1, kMaxJobs, &o.jobs);
        else if (arg == "--out")
            ok = !value.empty() && (o.outDir = value, true);
        else if (arg == "--video")
            ok = !value.empty() && (o.videoPath = value, true);
        else if (arg == "--part")
            ok = parsePart(value, &o.partIndex, &o.partCount);
        else if (arg == "--join")
            ok = !value.empty() && (o.joinDir = value, true);
        if (!ok)
            return refuse(arg + " takes " + valued->takes + ", not \"" + value + "\"");
    }
    if (o.startBlocks >= o.endBlocks)
        return refuse("the range is empty: --start must lie before --end");
    if (int64_t(o.width) * o.supersample > kMaxSide || int64_t(o.height) * o.supersample > kMaxSide)
        return refuse("--ss " + std::to_string(o.supersample) + " at --size " + std::to_string(o.width) + "x" +
                      std::to_string(o.height) + " would draw more than 8192 pixels a side");
    if (!o.joinDir.empty() && o.videoPath.empty())
        return refuse("--join needs --video FILE, the video to make");
    if (!o.joinDir.empty() && o.partCount > 1)
        return refuse("--join takes the whole range; --part is for the captures before it");
    if (o.partCount > 1 && !o.videoPath.empty())
        return refuse("--part writes PNG frames; join them with --join DIR --video FILE");
    if (o.lossless && o.videoPath.empty())
        return refuse("--lossless needs --video FILE.mkv");
    *options = o;
    return ParseResult::Run;
}
