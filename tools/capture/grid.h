// The capture on the demo's frame grid (demo/frame_grid.h): the frames of a range, the
// sound that belongs to them and the division of a range among workers.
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
