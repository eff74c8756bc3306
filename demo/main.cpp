// The program's entry: engine start-up, the demo's assets, a black pause, the music, the
// frame loop, and the shutdown in the order that keeps the audio thread off a dead window.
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

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

constexpr const char* tunePath = "data/vika3.ogg";
constexpr float tempo = 130.0f;
constexpr auto pauseBeforeMusic = std::chrono::milliseconds(2000);

// Settings from the command line; the dialog is skipped when it holds any.
CommandLine commandLine;

// The program reads data/ relative to the working directory. Started from elsewhere, it
// moves to the tree whose data/ the build made, so the same relative paths work.
void findData()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    self[length] = '\0';
    const std::string root = dataFallbackRoot(self);
    if (!root.empty() && chdir(root.c_str()) != 0)
        std::perror("ombravel: cannot change to the directory of data/");
}

} // namespace

int WinMain()
{
    plixInit();
    loadAssets();

    // A black frame while the pause runs.
    resetFrameState(&clearOnly);
    plixSwapBuffers();
    std::this_thread::sleep_for(pauseBeforeMusic);
    ++demoStarted;
    resetFrameState(&clearOnly);

    plixMusicStart(tunePath, tempo, loopDemo);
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
        std::fprintf(stderr, "ombravel: %s\n%s", error.c_str(), usageText());
        return 2;
    }
    if (commandLine.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (commandLine.skipDialog)
        presetSettings = &commandLine.preset;
    showStats = commandLine.stats ? 1 : 0;
    findData();
    return WinMain();
}
