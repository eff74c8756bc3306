// Stand-ins for the demo content that is still to come: no assets, and a director that
// follows the music clock, analyses the bands, clears to black and ends the demo at
// block 38. The statistics overlay is off and draws nothing yet.
#include "engine/music/music.h"
#include "engine/render/flags.h"
#include "engine/shell/globals.h"
#include "engine/shell/init.h"

namespace {

constexpr float endBlock = 38.0f;

} // namespace

void loadAssets()
{
}

void Director()
{
    demoTime = plixMusicTime();
    plixMusicAnalyse();
    resetFrameState(&clearOnly);
    if (demoTime >= endBlock)
        ++quitCounter;
}

void plixStatsInit()
{
}

void plixStatsDraw(double, float)
{
}
