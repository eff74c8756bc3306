// The demo on a fixed grid of frames, for the programs that draw it offline (the timedemo,
// the capture tool, the tests): frame k is drawn at k / fps seconds of the tune, so ranges
// and workers compose into one run without renumbering. Demo times come from msToBlocks,
// so the music must be started (tempoBpm set) first.
#pragma once

#include <cstdint>

// The stream position frame k is drawn at: k / fps seconds, in whole milliseconds as the
// music clock counts them.
int64_t frameMs(int64_t k, int fps);
// The demo time the Director sees for frame k.
float frameBlocks(int64_t k, int fps);
// The first grid frame whose demo time is at or after the given time (at most the demo's
// end; fps is taken as 1 to 1000).
int64_t firstFrameAt(double blocks, int fps);
