// The statistics overlay: set up at start-up, drawn each frame only while showStats is on.
// Placeholder bodies until the panel and its font land; plixInit already calls the set-up.
#include "engine/shell/init.h"

void plixStatsInit()
{
}

void plixStatsDraw(double, float)
{
}
