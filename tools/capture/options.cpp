// The capture's options through the parser the demo uses too (demo/argparse.h), so the
// spellings they share (--start, --aspect, --aa, WxH, --opt=value, -h) are taken and refused
// alike. Every value is bounded before the frame grid computes with it.
#include "tools/capture/options.h"

#include "demo/argparse.h"

#include <cstdint>
#include <cstring>

namespace
{

// These values index kOptions and are what args.option is compared with in the parser's switch, so
// the two lists must keep the same order. A new option goes in before kOptionCount, which sizes
// the table and tells the reader how many rows it has.
enum OptionIndex {
    kStart,
    kEnd,
    kFps,
    kSize,
    kAspect,
    kAntiAlias,
    kSupersample,
    kJobs,
    kOut,
    kVideo,
    kLossless,
    kPart,
    kJoin,
    kQuiet,
    kOptionCount
};

// The second string names the option's value in messages and is nullptr for a plain switch. A row
// left out would not stop the build: the array is sized by kOptionCount, and the rows at its end
// would hold null pointers.
constexpr ArgOption kOptions[kOptionCount] = {
    {"--start", "BLOCKS"},   {"--end", "BLOCKS"}, {"--fps", "N"},       {"--size", "WxH"},    {"--aspect", "A"},
    {"--aa", nullptr},       {"--ss", "K"},       {"--jobs", "N|auto"}, {"--out", "DIR"},     {"--video", "FILE"},
    {"--lossless", nullptr}, {"--part", "I/N"},   {"--join", "DIR"},    {"--quiet", nullptr},
};

// "I/N": piece I (1 to N) of N, each a whole number.
bool readPart(ArgReader* args, int* index, int* count)
{
    // A null value becomes empty text, which has no slash and so ends in the error below.
    const std::string text = args->value ? args->value : "";
    const size_t slash = text.find('/');
    if (slash != std::string::npos) {
        const std::string i = text.substr(0, slash), n = text.substr(slash + 1);
        // Each half goes through argInt in a copy of the reader, so the caller's value stays as it
        // was and argInt's own message about half an argument is dropped for the one below.
        ArgReader part = *args;
        part.value = n.c_str();
        int parts = 0, piece = 0;
        // N is read first because it is the upper bound for I: "2/8" reads 8, then accepts 2
        // within 1 to 8, while "9/8" fails on the 9. The outputs are set only once both halves
        // have passed.
        if (argInt(&part, 1, kMaxParts, &parts)) {
            part.value = i.c_str();
            if (argInt(&part, 1, parts, &piece)) {
                *index = piece;
                *count = parts;
                return true;
            }
        }
    }
    args->error = std::string("--part \"") + text + "\": expected I/N, piece I of N equal pieces, such as 2/8";
    return false;
}

} // namespace

const char* captureUsage()
{
    // The limits and defaults are spelled out here as text; a change to the constants or to the
    // initial values in CaptureOptions has to be repeated by hand.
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

// Also used by main for a range without frames, which is found only after parsing has succeeded.
std::string captureErrorLine(const std::string& error)
{
    return argErrorLine("ombravel-capture", error);
}

// Everything is read into a local copy that reaches *options only on Run, so Help and Bad leave
// the caller's options untouched. Single values are bounded as they are read; rules between
// options wait until the loop has ended, so they hold whatever order the arguments came in.
ParseResult parseCaptureArguments(int argc, const char* const* argv, CaptureOptions* options, std::string* error)
{
    CaptureOptions o;
    ArgReader args{argc, argv, kOptions, kOptionCount};
    // Returning Bad from here lets each check be a single return statement; error may be null.
    auto refuse = [&](const std::string& text) {
        if (error)
            *error = text;
        return ParseResult::Bad;
    };
    for (ArgStep step; (step = argNext(&args)) != ArgStep::End;) {
        if (step == ArgStep::Help)
            return ParseResult::Help;
        if (step == ArgStep::Bad)
            return refuse(args.error);
        bool ok = true;
        switch (args.option) {
        case kStart:
            ok = argBlocks(&args, 0.0, kMaxBlocks, &o.startBlocks);
            break;
        case kEnd:
            ok = argBlocks(&args, 0.0, kMaxBlocks, &o.endBlocks);
            break;
        case kFps:
            ok = argInt(&args, 1, kMaxFps, &o.fps);
            break;
        case kSize:
            ok = argSize(&args, kMinSide, kMinSide, kMaxSide, kMaxSide, &o.width, &o.height);
            break;
        case kAspect:
            ok = argAspect(&args, &o.aspectChoice);
            break;
        case kAntiAlias:
            o.antiAlias = true;
            break;
        case kSupersample:
            ok = argInt(&args, 1, kMaxSupersample, &o.supersample);
            break;
        case kJobs:
            // The word is tested before argInt, which is asked for a number. Auto is stored as 0,
            // which cannot clash with a typed count because those start at 1.
            if (args.value && std::strcmp(args.value, "auto") == 0)
                o.jobs = 0;
            else if (!argInt(&args, 1, kMaxJobs, &o.jobs)) {
                // Added to the message argInt has just left, so that it names the word as well as
                // the numbers.
                args.error += ", or auto";
                ok = false;
            }
            break;
        case kOut:
            ok = argText(&args, &o.outDir);
            break;
        case kVideo:
            ok = argText(&args, &o.videoPath);
            break;
        case kLossless:
            o.lossless = true;
            break;
        case kPart:
            ok = readPart(&args, &o.partIndex, &o.partCount);
            break;
        case kJoin:
            ok = argText(&args, &o.joinDir);
            break;
        case kQuiet:
            o.quiet = true;
            break;
        default:
            break;
        }
        if (!ok)
            return refuse(args.error);
    }
    // The defaults take part too: --start 38 alone is refused, since the end is 38 unless given.
    if (o.startBlocks >= o.endBlocks)
        return refuse("the range is empty: --start must lie before --end");
    // The drawn size is bounded, not just the output size: 4096 wide at --ss 2 gives 8192 and
    // passes, at --ss 3 gives 12288 and is refused. This also keeps main's later int products of
    // size and factor small.
    if (int64_t(o.width) * o.supersample > kMaxSide || int64_t(o.height) * o.supersample > kMaxSide)
        return refuse("--ss " + std::to_string(o.supersample) + " at --size " + std::to_string(o.width) + "x" +
                      std::to_string(o.height) + " would draw more than 8192 pixels a side");
    if (!o.joinDir.empty() && o.videoPath.empty())
        return refuse("--join needs --video FILE, the video to make");
    // --part 1/1 leaves partCount at 1, counts as the whole range and passes.
    if (!o.joinDir.empty() && o.partCount > 1)
        return refuse("--join takes the whole range; --part is for the captures before it");
    if (o.partCount > 1 && !o.videoPath.empty())
        return refuse("--part writes PNG frames; join them with --join DIR --video FILE");
    if (o.lossless && o.videoPath.empty())
        return refuse("--lossless needs --video FILE.mkv");
    *options = o;
    return ParseResult::Run;
}
