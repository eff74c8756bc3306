// The capture on the demo's frame grid (demo/frame_grid.h): the frames of a range, the
// sound that belongs to them, the frames that bring a worker's first-use state up to date
// (from the timeline's scene windows) and the division of a range among workers.
#pragma once

#include "demo/frame_grid.h"
#include "demo/timeline.h"

#include <cstdint>
#include <vector>

inline constexpr int kMixRate = 44100;

// The first sound frame (at kMixRate) that belongs to grid frame k.
int64_t frameSample(int64_t k, int fps);

struct FrameRange {
    int64_t first = 0;
    int64_t end = 0; // one past the last
    int64_t count() const { return end - first; }
};

// Every frame whose time lies in [start, end), stopping at the demo's end (block 38) and
// before the tune's end (tuneMs) whichever comes first.
FrameRange captureRange(double startBlocks, double endBlocks, int fps, int64_t tuneMs);

// The frames a worker that has drawn everything up to lastDrawn (-1: nothing yet) must draw
// off screen before frame first, so that the tables scenes fill on first use (from the
// shared random generator as it stands then) hold what a whole run has at frame first: the
// first frame of every window starting in between, and every frame of firstUses (tables
// filled later than their scene's first call) in between. Every scene reseeds the generator
// before it draws from it, so what a fill draws depends on its own frame alone: the iris
// colours on the start-up's state (frame 0), the swarm's table on the box field's draws
// just before it in the same frame, the spin tables on the sparkle shell's.
std::vector<int64_t> catchUpFrames(int64_t lastDrawn, int64_t first, int fps,
                                   const std::vector<int64_t>& firstUses = {});

// The range in contiguous pieces handed out in order: one piece for one job, otherwise
// pieces that each take a share (1 / 2 jobs) of the frames still left, at least minFrames,
// so that early pieces are long and the last ones short: the workers finish close together
// and expensive stretches of the demo are shared out. Every piece but the last holds a
// multiple of align frames.
std::vector<FrameRange> splitRange(FrameRange range, int jobs, int64_t align = 1, int64_t minFrames = 8);

// Piece index (1 to count) of count pieces of the range, equal by frame count to within
// one frame; the pieces 1 to count cover the range exactly, in order.
FrameRange partOfRange(FrameRange range, int index, int count);

// Frames per video piece must be a multiple of this for the pieces to last a whole number
// of microseconds (the unit ffmpeg joins them in), so the joined video keeps an exact rate.
int64_t videoPieceAlignment(int fps);
