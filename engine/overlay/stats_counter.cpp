// Storage for the statistics overlay's line counter (see stats_counter.h).
#include "engine/overlay/stats_counter.h"

int statsLineCount = 0;
