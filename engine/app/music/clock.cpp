// Demo time from the stream position: blocks of 16 beats at tempoBpm. Double precision
// inside, since a float's 24 bits would lose milliseconds late in the tune.
#include "engine/app/music/music.h"

#include <climits>
#include <cmath>

float msToBlocks(double ms)
{
    return float(ms / 60000.0 * tempoBpm * 0.0625);
}

int blocksToMs(float blocks)
{
    const double ms = blocks * 16.0 / tempoBpm * 60000.0;
    // Truncation toward zero; out-of-range values would be undefined, so they saturate.
    if (std::isnan(ms))
        return 0;
    if (ms <= double(INT_MIN))
        return INT_MIN;
    if (ms >= double(INT_MAX))
        return INT_MAX;
    return int(ms);
}
