// The demo on a fixed grid of frames, for the programs that draw it offline (the timedemo,
// the capture tool, the tests): frame k is drawn at k / fps seconds of the tune, so ranges
// and workers compose into one run without renumbering. Demo times come from msToBlocks,
// so the music must be started (tempoBpm set) first.
#pragma once

#include <cstdint>
#include <vector>

// The stream position frame k is drawn at: k / fps seconds, in whole milliseconds as the
// music clock counts them.
int64_t frameMs(int64_t k, int fps);
// The demo time the Director sees for frame k.
float frameBlocks(int64_t k, int fps);
// The first grid frame whose demo time is at or after the given time (at most the demo's
// end; fps is taken as 1 to 1000).
int64_t firstFrameAt(double blocks, int fps);

// Frames that fill a table later than their scene's first call. The particle renderer
// makes its spin tables on the first batch it draws, which is the first frame with
// sparkles in the sphere scene's shell (from local time 1, block 9), not a window's first.
std::vector<int64_t> lateFirstUseFrames(int fps);
