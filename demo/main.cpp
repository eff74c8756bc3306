// The program's entry: engine start-up, the demo's assets, a black pause, the music, the
// frame loop, and the shutdown in the order that keeps the audio thread off a dead window.
#include "demo/argparse.h"
#include "demo/assets.h"
#include "demo/cmdline.h"
#include "demo/director.h"
#include "engine/music/music.h"
#include "engine/render/flags.h"
#include "engine/render/frame.h"
#include "engine/shell/globals.h"
#include "engine/shell/init.h"
#include "engine/shell/loop.h"
#include "engine/shell/window.h"
#include "platform/library_versions.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

constexpr auto kPauseBeforeMusic = std::chrono::milliseconds(2000);

// Settings from the command line; the dialog is skipped when it holds any.
CommandLine commandLine;

} // namespace

int WinMain()
{
    plixInit();
    loadAssets();

    // A black frame while the pause runs.
    resetFrameState(&clearOnly);
    plixSwapBuffers();
    std::this_thread::sleep_for(kPauseBeforeMusic);
    ++demoStarted;
    resetFrameState(&clearOnly);

    plixMusicStart(kTunePath, kDemoTempo, loopDemo);
    if (commandLine.startBlock > 0.0f)
        plixMusicSeek(commandLine.startBlock);
    if (quitCounter.load() == 0)
        plixMessageLoop({Director, plixStatsDraw});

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
