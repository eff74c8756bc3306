// The program's entry: engine start-up, the demo's assets, the pause with the loading bar
// full, the music, the frame loop (or the timedemo in its place), and the shutdown in the
// order that keeps the audio thread off a dead window.
#include "demo/argparse.h"
#include "demo/assets.h"
#include "demo/benchmark.h"
#include "demo/cmdline.h"
#include "demo/director.h"
#include "demo/startup.h"
#include "engine/app/music/music.h"
#include "engine/app/overlay/stats.h"
#include "engine/app/shell/loop.h"
#include "engine/app/shell/window.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/viewport.h"
#include "platform/common/library_versions.h"
#include "platform/common/termination.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

constexpr auto kPauseBeforeMusic = std::chrono::milliseconds(2000);
// A step far past the loading bar's last one: the bar is drawn whole (and clipped there).
constexpr int kLoadingBarWhole = 1 << 10;
// The pause looks for a request to end this often.
constexpr auto kPauseSlice = std::chrono::milliseconds(20);

// Settings from the command line; the dialog is skipped when it holds any.
CommandLine commandLine;

// The pause between loading and the music, with the loading bar full on screen so the
// wait reads as the start it is. False when SIGTERM or SIGINT asked for the end meanwhile.
bool pauseBeforeMusic()
{
    resetFrameState(&clearOnly);
    loadingSteps = std::max(loadingSteps, kLoadingBarWhole);
    drawLoadingStep(); // presents the frame
    const auto end = std::chrono::steady_clock::now() + kPauseBeforeMusic;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        if (terminationRequested())
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, kPauseSlice));
    }
    return !terminationRequested();
}

} // namespace

int WinMain()
{
    loadDemo(DemoClock::Device);

    if (commandLine.benchmark) {
        runBenchmark(commandLine.startBlock);
        plixCloseWindow();
        return 0;
    }

    if (pauseBeforeMusic()) {
        startDemoMusic(DemoClock::Device);
        if (commandLine.startBlock > 0.0f)
            plixMusicSeek(commandLine.startBlock);
        if (quitCounter.load() == 0)
            plixMessageLoop({Director, plixStatsDraw});
    }

    plixMusicClose();
    plixCloseWindow();
    return 0;
}

int main(int argc, char** argv)
{
    std::string error;
    if (!parseCommandLine(argc, argv, &commandLine, &error)) {
        std::fprintf(stderr, "%s\n", argErrorLine("ombravel", error).c_str());
        return 2;
    }
    if (commandLine.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::printf("ombravel %s (%s), engine plix %s\n%s", kDemoVersion, kDemoTitle, kEngineVersion,
                    libraryVersions().c_str());
        return 0;
    }
    if (commandLine.skipDialog)
        presetSettings = &commandLine.preset;
    showStats = commandLine.stats ? 1 : 0;
    moveToDataRoot("ombravel");
    return WinMain();
}
