// Start-up shared by the player and the offline programs, so that every one of them draws
// its first frame from the same state.
#include "demo/startup.h"

#include "demo/assets.h"
#include "engine/app/music/music.h"
#include "engine/app/shell/init.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/frame.h"

void loadDemo(DemoClock clock)
{
    if (clock == DemoClock::Device)
        plixInit();
    else
        plixInitChosen();
    loadAssets();
}

void startDemoMusic(DemoClock clock)
{
    ++demoStarted;
    resetFrameState(&clearOnly);
    if (clock == DemoClock::Device)
        plixMusicStart(kTunePath, kDemoTempo, loopDemo);
    else
        plixMusicStartOffline(kTunePath, kDemoTempo, 0);
}
