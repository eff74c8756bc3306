// The program's entry: engine start-up, the demo's assets, a black pause, the music, the
// frame loop, and the shutdown in the order that keeps the audio thread off a dead window.
#include "demo/assets.h"
#include "demo/director.h"
#include "engine/music/music.h"
#include "engine/render/flags.h"
#include "engine/render/frame.h"
#include "engine/shell/globals.h"
#include "engine/shell/init.h"
#include "engine/shell/loop.h"
#include "engine/shell/window.h"

#include <chrono>
#include <thread>


namespace {

constexpr const char* tunePath = "data/vika3.ogg";
constexpr float tempo = 130.0f;
constexpr auto pauseBeforeMusic = std::chrono::milliseconds(2000);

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
    if (quitCounter.load() == 0)
        plixMessageLoop({Director, plixStatsDraw});

    plixMusicClose();
    plixCloseWindow();
    return 0;
}

int main()
{
    return WinMain();
}
