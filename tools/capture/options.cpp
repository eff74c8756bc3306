// Parsing is strict: a number must be the whole argument and in range, so a typo never
// turns into a capture of something else.
#include "tools/capture/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

bool parseDouble(const char* text, double* out)
{
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (*end || errno || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool parseInt(const char* text, int low, int high, int* out)
{
    if (!*text || *text == '+' || *text == '-' || *text == ' ')
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (*end || errno || v < low || v > high)
        return false;
    *out = int(v);
    return true;
}

bool parseSize(const char* text, int* width, int* height)
{
    const char* x = std::strchr(text, 'x');
    if (!x)
        return false;
    const std::string w(text, x);
    return parseInt(w.c_str(), kMinSide, kMaxSide, width) && parseInt(x + 1, kMinSide, kMaxSide, height);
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

bool bad(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

const char* captureUsage()
{
    return "usage: ombravel-capture [--start BLOCKS] [--end BLOCKS] [--fps N] [--size WxH]\n"
           "                        [--aspect 4:3|16:10|16:9] [--aa] [--jobs N] [--out DIR]\n"
           "                        [--video FILE] [--quiet]\n"
           "\n"
           "Renders the demo without a display or sound device: frame k at k / fps seconds of\n"
           "the tune, for every frame whose time lies in [start, end) blocks (16 beats each).\n"
           "\n"
           "  --start BLOCKS  first demo time to capture (default 0)\n"
           "  --end BLOCKS    demo time to stop before (default 38, the end of the demo)\n"
           "  --fps N         frames per second of demo time, 1 to 1000 (default 60)\n"
           "  --size WxH      window size in pixels, 64 to 8192 a side (default 1280x720)\n"
           "  --aspect A      display aspect the picture is letterboxed into (default 16:9)\n"
           "  --aa            four-sample anti-aliasing, as the setup dialog's Anti-alias\n"
           "  --jobs N        worker processes rendering side by side, 1 to 64 (default 1)\n"
           "  --out DIR       where frame-NNNNNN.png and tune.wav go (default out)\n"
           "  --video FILE    one video with the sound through ffmpeg instead of PNG frames\n"
           "                  (H.264 and AAC for .mp4, .mkv, .mov; ffmpeg's choice otherwise)\n"
           "  --quiet         no progress bar\n";
}

ParseResult parseCaptureArguments(int argc, const char* const* argv, CaptureOptions* options, std::string* error)
{
    CaptureOptions o;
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
        if (arg == "--aa" || arg == "--quiet") {
            if (hasValue) {
                bad(error, arg + " takes no value");
                return ParseResult::Bad;
            }
            (arg == "--aa" ? o.antiAlias : o.quiet) = true;
            continue;
        }
        static const char* const valued[] = {"--start",  "--end",  "--fps", "--size",
                                             "--aspect", "--jobs", "--out", "--video"};
        bool known = false;
        for (const char* name : valued)
            known = known || arg == name;
        if (!known) {
            bad(error, "unknown argument: " + std::string(argv[i]));
            return ParseResult::Bad;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                bad(error, arg + " needs a value");
                return ParseResult::Bad;
            }
            value = argv[++i];
        }
        bool ok = true;
        if (arg == "--start")
            ok = parseDouble(value.c_str(), &o.startBlocks) && o.startBlocks >= 0.0;
        else if (arg == "--end")
            ok = parseDouble(value.c_str(), &o.endBlocks) && o.endBlocks > 0.0;
        else if (arg == "--fps")
            ok = parseInt(value.c_str(), 1, kMaxFps, &o.fps);
        else if (arg == "--size")
            ok = parseSize(value.c_str(), &o.width, &o.height);
        else if (arg == "--aspect")
            ok = parseAspect(value, &o.aspectChoice);
        else if (arg == "--jobs")
            ok = parseInt(value.c_str(), 1, kMaxJobs, &o.jobs);
        else if (arg == "--out")
            ok = !value.empty() && (o.outDir = value, true);
        else if (arg == "--video")
            ok = !value.empty() && (o.videoPath = value, true);
        if (!ok) {
            bad(error, "bad value for " + arg + ": '" + value + "'");
            return ParseResult::Bad;
        }
    }
    if (o.startBlocks >= o.endBlocks) {
        bad(error, "the range is empty: --start must lie before --end");
        return ParseResult::Bad;
    }
    *options = o;
    return ParseResult::Run;
}
