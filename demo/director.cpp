// Placeholder timeline: follows the clock, clears to black and ends at block 38.
#include "demo/director.h"

#include "engine/music/music.h"
#include "engine/render/flags.h"
#include "engine/render/frame.h"
#include "engine/shell/globals.h"

uint32_t directorSeed = 143613;

void drawDemoFrame(float time, const float bands[4])
{
    demoTime = time;
    for (int i = 0; i < 4; ++i)
        bandEnergy[i] = bands[i];
    resetFrameState(&clearOnly);
    if (demoTime >= 38.0f)
        ++quitCounter;
}

void Director()
{
    float time = plixMusicTime();
    plixMusicAnalyse();
    float bands[4] = {bandEnergy[0], bandEnergy[1], bandEnergy[2], bandEnergy[3]};
    drawDemoFrame(time, bands);
}
