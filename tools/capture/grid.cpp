// The capture's ranges and pieces on the demo's frame grid.
#include "tools/capture/grid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

int64_t frameSample(int64_t k, int fps)
{
    return k * kMixRate / fps;
}

FrameRange captureRange(double startBlocks, double endBlocks, int fps, int64_t tuneMs)
{
    FrameRange r;
    r.first = firstFrameAt(startBlocks, fps);
    r.end = firstFrameAt(std::min(endBlocks, kDemoEndBlocks), fps);
    while (r.end > r.first && frameMs(r.end - 1, fps) >= tuneMs)
        --r.end;
    r.end = std::max(r.end, r.first);
    return r;
}

std::vector<FrameRange> splitRange(FrameRange range, int jobs, int64_t align, int64_t minFrames)
{
    std::vector<FrameRange> pieces;
    const int64_t total = range.count();
    if (total <= 0)
        return pieces;
    align = std::max<int64_t>(align, 1);
    if (jobs <= 1) {
        pieces.push_back(range);
        return pieces;
    }
    // Each piece takes a share of what is left, so the pieces shrink towards the end and
    // the workers finish together; the smallest is minFrames (rounded up to align).
    // (A short range gets a piece for every job instead.)
    const int64_t least = std::clamp<int64_t>((total + jobs - 1) / jobs, 1, std::max<int64_t>(minFrames, 1));
    const int64_t smallest = (least + align - 1) / align * align;
    int64_t at = range.first;
    while (at < range.end) {
        const int64_t left = range.end - at;
        int64_t size = std::max(smallest, (left + 2 * jobs - 1) / (2 * int64_t(jobs)));
        size = (size + align - 1) / align * align;
        if (left - size < smallest)
            size = left;
        pieces.push_back({at, at + size});
        at += size;
    }
    return pieces;
}

FrameRange partOfRange(FrameRange range, int index, int count)
{
    count = std::max(count, 1);
    index = std::clamp(index, 1, count);
    const int64_t total = std::max<int64_t>(range.count(), 0);
    FrameRange p;
    p.first = range.first + total * (index - 1) / count;
    p.end = range.first + total * index / count;
    return p;
}

int64_t videoPieceAlignment(int fps)
{
    return fps / std::gcd<int64_t>(fps, 1000000);
}
