// Parsing of the program's options and the search for data/ beside the executable.
#include "demo/cmdline.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr const char* kUsage = "usage: ombravel [--no-dialog] [--windowed] [--mode WxH] [--aspect 4:3|16:10|16:9]\n"
                               "                [--loop] [--aa] [--stats] [--start BLOCKS] [--help]\n"
                               "\n"
                               "Without options the setup dialog asks for the settings. Any option but --help skips\n"
                               "it and starts at once; what the options leave unset keeps the dialog's defaults\n"
                               "(full screen, the first listed mode, 4:3, no loop, no anti-aliasing).\n"
                               "\n"
                               "  --no-dialog      start at once with the defaults\n"
                               "  --windowed       run in a window instead of full screen\n"
                               "  --mode WxH       the first listed display mode of that size, e.g. 1280x720\n"
                               "  --aspect RATIO   the display's shape: 4:3, 16:10 or 16:9\n"
                               "  --loop           play the tune in a loop\n"
                               "  --aa             ask for an anti-aliased (multisampled) picture\n"
                               "  --stats          show the statistics panel in the top-left corner\n"
                               "  --start BLOCKS   start the music at that block (16 beats each, 0 to 38)\n"
                               "  --help           print this text and exit\n";

bool isDirectory(const std::string& path)
{
    struct stat info {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "1280x720" into its two sizes, each 1 to 65536.
bool parseSize(const char* text, int* width, int* height)
{
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X') || !std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    const char* second = end + 1;
    if (!std::isdigit(static_cast<unsigned char>(*second)))
        return false;
    const long h = std::strtol(second, &end, 10);
    if (*end != '\0' || w < 1 || h < 1 || w > 65536 || h > 65536)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool parseAspect(const char* text, int* aspect)
{
    static constexpr const char* names[] = {"4:3", "16:10", "16:9"};
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(text, names[i]) == 0) {
            *aspect = i;
            return true;
        }
    }
    return false;
}

bool parseBlocks(const char* text, float* blocks)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < 0.0 || value > 38.0)
        return false;
    *blocks = static_cast<float>(value);
    return true;
}

} // namespace

const char* usageText()
{
    return kUsage;
}

bool parseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error)
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        const char* value = nullptr;
        bool inlineValue = false;
        if (const size_t equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = argv[i] + equals + 1;
            option.resize(equals);
            inlineValue = true;
        }
        const bool takesValue = option == "--mode" || option == "--aspect" || option == "--start";
        if (takesValue && !inlineValue) {
            if (i + 1 >= argc) {
                *error = option + " needs a value";
                return false;
            }
            value = argv[++i];
        } else if (!takesValue && inlineValue) {
            *error = option + " takes no value";
            return false;
        }

        if (option == "--help") {
            line.help = true;
            continue;
        }
        line.skipDialog = true;
        if (option == "--no-dialog") {
        } else if (option == "--windowed") {
            line.preset.fullscreen = 0;
        } else if (option == "--loop") {
            line.preset.loop = 1;
        } else if (option == "--aa") {
            line.preset.antiAlias = 1;
        } else if (option == "--stats") {
            line.stats = true;
        } else if (option == "--mode") {
            if (!parseSize(value, &line.preset.modeWidth, &line.preset.modeHeight)) {
                *error = std::string("--mode takes WIDTHxHEIGHT, such as 1280x720, not \"") + value + "\"";
                return false;
            }
        } else if (option == "--aspect") {
            if (!parseAspect(value, &line.preset.aspect)) {
                *error = std::string("--aspect takes 4:3, 16:10 or 16:9, not \"") + value + "\"";
                return false;
            }
        } else if (option == "--start") {
            if (!parseBlocks(value, &line.startBlock)) {
                *error = std::string("--start takes a block number from 0 to 38, not \"") + value + "\"";
                return false;
            }
        } else if (option.rfind("-", 0) == 0) {
            *error = "unknown option " + option;
            return false;
        } else {
            *error = "unexpected argument \"" + option + "\"";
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
    const std::string beside = executablePath.substr(0, slash == 0 ? 1 : slash);
    for (const std::string& root : {beside, beside + "/.."}) {
        if (isDirectory(root + "/data"))
            return root;
    }
    return {};
}

void moveToDataRoot(const char* programName)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    self[length] = '\0';
    const std::string root = dataFallbackRoot(self);
    if (!root.empty() && chdir(root.c_str()) != 0)
        std::fprintf(stderr, "%s: cannot change to the directory of data/: %s\n", programName, std::strerror(errno));
}
