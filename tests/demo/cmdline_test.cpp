// Argument lists and the settings they give; what is refused; where data/ is looked for.
#include "demo/cmdline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Runs argument lists through parseCommandLine and checks the settings or the exact error text
// against tables, then checks dataFallbackRoot on a temporary directory tree. Both table tests
// call parse, which puts a program name in front, and give each row a fresh CommandLine, so no row
// depends on an earlier one. The directory test changes the working directory of the whole process
// and has to restore it before it removes its tree.
bool parse(std::vector<const char*> args, CommandLine* line, std::string* error)
{
    // The list is read like argv, so index 0 must hold the program name. args is a copy, so the
    // insertion leaves the table row as it was and c.args[0] still names the first real argument
    // in failure messages.
    args.insert(args.begin(), "ombravel");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), line, error);
}

} // namespace

TEST(CommandLine, ArgumentListsGiveTheirSettings)
{
    struct Case {
        std::vector<const char*> args;
        bool help, version, benchmark, skipDialog, stats;
        PresetSettings preset;
        float start;
    };
    // preset lists fullscreen, loop, antiAlias, modeWidth, modeHeight and aspect, where aspect is
    // 0 for 4:3, 1 for 16:10, 2 for 16:9 and -1 when none is given; {} takes the defaults of
    // PresetSettings. --mode and --size fill the same width and height and the later one wins:
    // 320x180 followed by 333x222 gives 333x222. A repeated --aspect also keeps its last value.
    const Case cases[] = {
        {{}, false, false, false, false, false, {}, 0.0f},
        {{"--no-dialog"}, false, false, false, true, false, {}, 0.0f},
        {{"--windowed"}, false, false, false, true, false, {0, 0, 0, 0, 0, -1}, 0.0f},
        {{"--loop", "--aa"}, false, false, false, true, false, {1, 1, 1, 0, 0, -1}, 0.0f},
        {{"--mode", "1280x720", "--aspect", "16:9"}, false, false, false, true, false, {1, 0, 0, 1280, 720, 2}, 0.0f},
        {{"--mode=800X600", "--aspect=16:10"}, false, false, false, true, false, {1, 0, 0, 800, 600, 1}, 0.0f},
        {{"--windowed", "--size", "1000x700"}, false, false, false, true, false, {0, 0, 0, 1000, 700, -1}, 0.0f},
        {{"--size=320x180", "--mode", "333x222"}, false, false, false, true, false, {1, 0, 0, 333, 222, -1}, 0.0f},
        {{"--aspect", "16:9", "--aspect", "4:3"}, false, false, false, true, false, {1, 0, 0, 0, 0, 0}, 0.0f},
        {{"--stats"}, false, false, false, true, true, {}, 0.0f},
        {{"--start", "12.5", "--windowed"}, false, false, false, true, false, {0, 0, 0, 0, 0, -1}, 12.5f},
        {{"--start=38"}, false, false, false, true, false, {}, 38.0f},
        {{"--benchmark", "--windowed"}, false, false, true, true, false, {0, 0, 0, 0, 0, -1}, 0.0f},
        {{"--help"}, true, false, false, false, false, {}, 0.0f},
        {{"-h"}, true, false, false, false, false, {}, 0.0f},
        {{"--stats", "--help", "--bogus"}, true, false, false, true, true, {}, 0.0f}, // help ends the reading
        {{"--version"}, false, true, false, false, false, {}, 0.0f},
        {{"-V", "extra"}, false, true, false, false, false, {}, 0.0f},
    };
    for (const Case& c : cases) {
        CommandLine line;
        std::string error;
        ASSERT_TRUE(parse(c.args, &line, &error)) << error;
        // The first row has no arguments, so args[0] may only be read after the empty check.
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(line.help, c.help) << what;
        EXPECT_EQ(line.version, c.version) << what;
        EXPECT_EQ(line.benchmark, c.benchmark) << what;
        EXPECT_EQ(line.skipDialog, c.skipDialog) << what;
        EXPECT_EQ(line.stats, c.stats) << what;
        EXPECT_EQ(line.preset.fullscreen, c.preset.fullscreen) << what;
        EXPECT_EQ(line.preset.loop, c.preset.loop) << what;
        EXPECT_EQ(line.preset.antiAlias, c.preset.antiAlias) << what;
        EXPECT_EQ(line.preset.modeWidth, c.preset.modeWidth) << what;
        EXPECT_EQ(line.preset.modeHeight, c.preset.modeHeight) << what;
        EXPECT_EQ(line.preset.aspect, c.preset.aspect) << what;
        // Exact comparison works because 12.5 and 38 have exact float representations.
        EXPECT_EQ(line.startBlock, c.start) << what;
    }
}

TEST(CommandLine, BadArgumentsAreRefusedNamingTheArgument)
{
    struct Case {
        std::vector<const char*> args;
        const char* reason;
    };
    // Several rows sit just past a limit: 319 is one below the smallest width, and 38.5 lies above
    // the 38 that the table of good lists accepts. "nan" needs its own row because it compares
    // false with both bounds, so a test for "below 0 or above 38" alone would let it through. "-1"
    // after --start has to be read as its value, not as an unknown option.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
        {{"-w"}, "unknown option \"-w\""},
        {{"run"}, "unexpected argument \"run\""},
        {{"--mode"}, "--mode needs a value (WxH)"},
        {{"--mode", "1280"}, "--mode \"1280\": expected WxH, such as 1280x720"},
        {{"--size", "x720"}, "--size \"x720\": expected WxH, such as 1280x720"},
        {{"--mode", "1280x720px"}, "--mode \"1280x720px\": expected WxH, such as 1280x720"},
        {{"--size", "319x180"}, "--size \"319x180\": expected a size from 320x180 to 16384x16384"},
        {{"--mode", "99999x720"}, "--mode \"99999x720\": expected a size from 320x180 to 16384x16384"},
        {{"--aspect", "16/9"}, "--aspect \"16/9\": expected 4:3, 16:10 or 16:9"},
        {{"--aspect"}, "--aspect needs a value (RATIO)"},
        {{"--start", "-1"}, "--start \"-1\": expected a block number from 0 to 38"},
        {{"--start", "38.5"}, "--start \"38.5\": expected a block number from 0 to 38"},
        {{"--start", "nan"}, "--start \"nan\": expected a block number from 0 to 38"},
        {{"--loop=1"}, "--loop takes no value"},
        {{"--benchmark=yes"}, "--benchmark takes no value"},
    };
    for (const Case& c : cases) {
        CommandLine line;
        line.stats = true; // left alone on failure
        std::string error;
        EXPECT_FALSE(parse(c.args, &line, &error)) << c.args[0];
        // The whole message is compared, so a change to its wording or quoting must be made here
        // too.
        EXPECT_EQ(error, c.reason);
        EXPECT_TRUE(line.stats);
    }
}

TEST(CommandLine, DataIsFoundBesideTheExecutableOrAboveIt)
{
    namespace fs = std::filesystem;
    const fs::path before = fs::current_path();
    // The process id keeps test processes running at the same time out of each other's tree.
    const fs::path root = fs::temp_directory_path() / ("cmdline_test_" + std::to_string(getpid()));
    // "tree" has data/ one level above the executable's directory, "flat" has it beside the
    // executable, and "nowhere" has it in neither place.
    fs::create_directories(root / "tree" / "build");
    fs::create_directories(root / "tree" / "data");
    fs::create_directories(root / "flat" / "data");
    fs::create_directories(root / "nowhere" / "bin");
    fs::create_directories(root / "cwd" / "data");
    fs::create_directories(root / "empty");

    // The lookups start from a directory without data/, since one in the working directory takes
    // precedence and would turn the expected paths into "".
    fs::current_path(root / "empty");
    // Results are compared as text, so the "/.." must stay in the path unresolved.
    EXPECT_EQ(dataFallbackRoot((root / "tree/build/ombravel").string()), (root / "tree/build/..").string());
    EXPECT_EQ(dataFallbackRoot((root / "flat/ombravel").string()), (root / "flat").string());
    EXPECT_EQ(dataFallbackRoot((root / "nowhere/bin/ombravel").string()), "");
    EXPECT_EQ(dataFallbackRoot("ombravel"), "");
    fs::current_path(root / "cwd");
    EXPECT_EQ(dataFallbackRoot((root / "tree/build/ombravel").string()), "") << "the working directory's data/ wins";

    // The working directory is still inside the tree here, so it is moved out before the removal.
    // The checks above are EXPECT, not ASSERT, so a mismatch still reaches this cleanup.
    fs::current_path(before);
    fs::remove_all(root);
}
