// Frame times are integer arithmetic on k and fps until the music clock's own conversion,
// so every worker and every range agrees on them bit for bit.
#include "tools/capture/grid.h"

#include "engine/music/music.h"

#include <algorithm>
#include <cmath>
#include <numeric>

int64_t frameMs(int64_t k, int fps)
{
    return k * 1000 / fps;
}

float frameBlocks(int64_t k, int fps)
{
    return msToBlocks(double(frameMs(k, fps)));
}

int64_t frameSample(int64_t k, int fps)
{
    return k * kMixRate / fps;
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

int sceneWindowOf(float blocks)
{
    int index = 0;
    for (int i = 0; i < kSceneWindowCount; ++i)
        if (double(blocks) >= kSceneWindows[i].start)
            index = i;
    return index;
}

std::vector<int64_t> catchUpFrames(int64_t lastDrawn, int64_t first, int fps, const std::vector<int64_t>& firstUses)
{
    std::vector<int64_t> frames;
    auto add = [&](int64_t k) {
        if (k > lastDrawn && k < first)
            frames.push_back(k);
    };
    for (const SceneWindow& w : kSceneWindows)
        add(firstFrameAt(w.start, fps));
    for (int64_t k : firstUses)
        add(k);
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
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
