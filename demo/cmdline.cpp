// Parsing of the program's options and the search for data/ beside the executable.
#include "demo/cmdline.h"

#include "demo/argparse.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The options, the 320x180 minimum and the 0 to 38 block range are written out by hand here; a
// change to kOptions, kMinWidth, kMinHeight or kLastBlock has to be made in this text as well.
constexpr const char* kUsage =
    "usage: ombravel [--no-dialog] [--windowed] [--mode WxH | --size WxH] [--aspect 4:3|16:10|16:9]\n"
    "                [--loop] [--aa] [--stats] [--start BLOCKS] [--benchmark] [--version] [--help]\n"
    "\n"
    "Without options the setup dialog asks for the settings. Any option but --help and\n"
    "--version skips it and starts at once; what the options leave unset keeps the dialog's\n"
    "defaults (full screen, the first listed mode, 4:3, no loop, no anti-aliasing).\n"
    "\n"
    "  --no-dialog      start at once with the defaults\n"
    "  --windowed       run in a window instead of full screen\n"
    "  --mode WxH       full screen: the first listed display mode of that size, e.g. 1280x720;\n"
    "                   windowed: the window's size, any from 320x180 up to the display's\n"
    "  --size WxH       the same as --mode\n"
    "  --aspect RATIO   the display's shape: 4:3, 16:10 or 16:9 (windowed, the window's\n"
    "                   shape when not given)\n"
    "  --loop           play the demo round and round instead of ending at block 38\n"
    "  --aa             ask for an anti-aliased (multisampled) picture\n"
    "  --stats          show the statistics panel in the top-left corner\n"
    "  --start BLOCKS   start the music at that block (16 beats each, 0 to 38)\n"
    "  --benchmark      play the whole demo without sound as fast as it draws, on a fixed\n"
    "                   60 fps grid of demo time, and print the frame rates\n"
    "  -V, --version    print the version and the libraries' versions and exit\n"
    "  -h, --help       print this text and exit\n";

// Each value is the row of that option in kOptions, since ArgReader::option is a table index. The
// order here and there must stay the same, and kOptionCount must stay last.
enum Option {
    kNoDialog,
    kWindowed,
    kMode,
    kSize,
    kAspect,
    kLoop,
    kAntiAlias,
    kStats,
    kStart,
    kBenchmark,
    kVersion,
    kOptionCount,
};

// The size is fixed by the enum: one row too many does not compile, while a missing one leaves an
// entry with a null name, which the lookup skips, so that option would be reported as unknown.
constexpr ArgOption kOptions[kOptionCount] = {
    {"--no-dialog", nullptr}, {"--windowed", nullptr},      {"--mode", "WxH"},
    {"--size", "WxH"},        {"--aspect", "RATIO"},        {"--loop", nullptr},
    {"--aa", nullptr},        {"--stats", nullptr},         {"--start", "BLOCKS"},
    {"--benchmark", nullptr}, {"--version", nullptr, "-V"},
};

// Sizes the parser takes; the display decides later whether one fits.
constexpr int kMinWidth = 320, kMinHeight = 180;
constexpr int kMaxSide = 16384;
// Inclusive: "--start 38" is accepted, "--start 38.5" is refused.
constexpr double kLastBlock = 38.0;

// A failed stat of whatever kind counts as no directory. stat follows symbolic links, so a link to
// a directory passes.
bool isDirectory(const std::string& path)
{
    struct stat info {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

const char* usageText()
{
    return kUsage;
}

// Settings gather in a local CommandLine that is copied to *out only on success, so after
// "--windowed --bogus" the caller's structure is unchanged and only *error is written.
bool parseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error)
{
    CommandLine line;
    ArgReader args{argc, argv, kOptions, kOptionCount};
    for (ArgStep step; (step = argNext(&args)) != ArgStep::End;) {
        if (step == ArgStep::Help) {
            // Leaving the loop still goes through the copy to *out and returns true, so "--help
            // --bogus" succeeds, whereas "--bogus --help" fails on its first argument.
            line.help = true;
            break;
        }
        if (step == ArgStep::Bad) {
            *error = args.error;
            return false;
        }
        // Handled ahead of the switch for two reasons: skipDialog stays false for --version alone,
        // and a break inside the switch would leave only the switch, not the loop.
        if (args.option == kVersion) {
            line.version = true;
            break;
        }
        line.skipDialog = true;
        bool ok = true;
        switch (args.option) {
        case kWindowed:
            line.preset.fullscreen = 0;
            break;
        case kMode:
        // Both spellings write the same two fields, so the last one given wins: "--mode 1280x720
        // --size 800x600" ends as 800x600.
        case kSize:
            ok = argSize(&args, kMinWidth, kMinHeight, kMaxSide, kMaxSide, &line.preset.modeWidth,
                         &line.preset.modeHeight);
            break;
        case kAspect:
            ok = argAspect(&args, &line.preset.aspect);
            break;
        case kLoop:
            line.preset.loop = 1;
            break;
        case kAntiAlias:
            line.preset.antiAlias = 1;
            break;
        case kStats:
            line.stats = true;
            break;
        case kStart: {
            // argBlocks stores a double while startBlock is a float, hence the local. On a refusal
            // it stays 0, and the whole line is dropped below.
            double blocks = 0.0;
            ok = argBlocks(&args, 0.0, kLastBlock, &blocks);
            line.startBlock = static_cast<float>(blocks);
            break;
        }
        case kBenchmark:
            line.benchmark = true;
            break;
        // An option added to the table without a case of its own also lands here and does nothing
        // but skip the dialog.
        default: // --no-dialog: only skips the dialog
            break;
        }
        if (!ok) {
            *error = args.error;
            return false;
        }
    }
    *out = line;
    return true;
}

std::string dataFallbackRoot(const std::string& executablePath)
{
    if (isDirectory("data"))
        return {};
    const size_t slash = executablePath.rfind('/');
    if (slash == std::string::npos)
        return {};
    // "/opt/demo/ombravel" gives "/opt/demo". For "/ombravel" the slash is at 0 and is itself
    // kept, because an empty string would mean that no root was found.
    const std::string beside = executablePath.substr(0, slash == 0 ? 1 : slash);
    // The executable's own directory is tried first, so it wins when both hold data/.
    for (const std::string& root : {beside, beside + "/.."}) {
        if (isDirectory(root + "/data"))
            return root;
    }
    return {};
}

// The asset paths, such as "data/iris.jpg", are relative to the working directory, so this has to
// run before anything is loaded.
void moveToDataRoot(const char* programName)
{
    char self[4096];
    // readlink does not terminate the text, so one byte is held back for the '\0' written below.
    // If the link cannot be read, the working directory simply stays as it is.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    self[length] = '\0';
    const std::string root = dataFallbackRoot(self);
    if (!root.empty() && chdir(root.c_str()) != 0)
        std::fprintf(stderr, "%s: cannot change to the directory of data/: %s\n", programName, std::strerror(errno));
}
