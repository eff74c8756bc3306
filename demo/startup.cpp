// Start-up shared by the player and the offline programs, so that every one of them draws
// its first frame from the same state.
#include "demo/startup.h"

#include "demo/assets.h"
#include "engine/music/music.h"
#include "engine/render/frame.h"
#include "engine/shell/globals.h"
#include "engine/shell/init.h"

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
