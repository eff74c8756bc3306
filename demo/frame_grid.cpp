// Frame times are integer arithmetic on k and fps until the music clock's own conversion,
// so every worker and every range agrees on them bit for bit.
#include "demo/frame_grid.h"

#include "demo/assets.h"
#include "demo/timeline.h"
#include "engine/app/music/music.h"

#include <algorithm>
#include <cmath>

int64_t frameMs(int64_t k, int fps)
{
    return k * 1000 / fps;
}

float frameBlocks(int64_t k, int fps)
{
    return msToBlocks(double(frameMs(k, fps)));
}

int64_t firstFrameAt(double blocks, int fps)
{
    // Bounded first, so the steps below stay few and the products far inside 64 bits: the
    // grid ends with the demo, and the clock counts whole milliseconds.
    fps = std::clamp(fps, 1, 1000);
    if (!(blocks > 0.0))
        return 0;
    blocks = std::min(blocks, kDemoEndBlocks);
    // Start a little below the estimate and step up: the clock's roundings decide.
    const double seconds = blocks * 16.0 * 60.0 / double(kDemoTempo);
    int64_t k = std::max<int64_t>(0, int64_t(std::floor(seconds * fps)) - 2);
    while (k > 0 && double(frameBlocks(k - 1, fps)) >= blocks)
        --k;
    while (double(frameBlocks(k, fps)) < blocks)
        ++k;
    return k;
}
