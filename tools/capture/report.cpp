// The report reads the frame times the workers sent; nothing here is measured again.
#include "tools/capture/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

std::string format(const char* f, auto... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, f, args...);
    return buffer;
}

std::string duration(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return "--:--";
    const long s = long(seconds + 0.5);
    if (s >= 3600)
        return format("%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return format("%02ld:%02ld", s / 60, s % 60);
}

} // namespace

std::string progressLine(int64_t done, int64_t total, float blocks, double fps, double secondsLeft, int width)
{
    const std::string tail = format(" %lld/%lld  block %6.2f  %5.1f fps  %s left", static_cast<long long>(done),
                                    static_cast<long long>(total), double(blocks), fps, duration(secondsLeft).c_str());
    const int barWidth = std::max(10, width - int(tail.size()) - 3);
    const int filled = total > 0 ? int(double(barWidth) * double(done) / double(total)) : barWidth;
    std::string line = "[" + std::string(size_t(filled), '#') + std::string(size_t(barWidth - filled), '.') + "]";
    line += tail;
    if (int(line.size()) > width)
        line.resize(size_t(std::max(width, 0)));
    return line;
}

std::string timingReport(const CaptureStats& s, const CaptureOptions& o)
{
    const int64_t count = s.range.count();
    const int fps = o.fps;
    std::string r;
    r +=
        format("capture: %lld frames (%lld to %lld) of %dx%d at %d fps, at blocks %.3f to %.3f, %d job%s\n",
               static_cast<long long>(count), static_cast<long long>(s.range.first),
               static_cast<long long>(s.range.end - 1), o.width, o.height, fps, double(frameBlocks(s.range.first, fps)),
               double(frameBlocks(s.range.end - 1, fps)), o.jobs, o.jobs == 1 ? "" : "s");

    const double demoSeconds = double(count) / fps;
    r += format("wall time %.1f s: %.2f frames per second, %.3f x real time (%.1f s of demo)\n", s.wallSeconds,
                double(count) / s.wallSeconds, demoSeconds / s.wallSeconds, demoSeconds);

    // Frame times are per worker: drawing and reading back one frame, then writing it.
    int64_t drawTotal = 0, writeTotal = 0, slowest = -1;
    for (int64_t i = 0; i < count; ++i) {
        drawTotal += s.frames[size_t(i)].drawMicros;
        writeTotal += s.frames[size_t(i)].writeMicros;
        if (slowest < 0 || s.frames[size_t(i)].drawMicros > s.frames[size_t(slowest)].drawMicros)
            slowest = i;
    }
    if (count > 0) {
        const int64_t k = s.range.first + slowest;
        r += format("frame time (draw and read back, in one worker): mean %.1f ms, slowest %.1f ms (frame %lld, "
                    "block %.3f); writing: mean %.1f ms\n",
                    drawTotal / 1000.0 / count, s.frames[size_t(slowest)].drawMicros / 1000.0,
                    static_cast<long long>(k), double(frameBlocks(k, fps)), writeTotal / 1000.0 / count);
    }

    int64_t startup = 0, catchFrames = 0, catchMicros = 0, firstKb = 0, lastKb = 0;
    for (const WorkerStat& w : s.workers) {
        startup = std::max(startup, w.startupMicros);
        catchFrames += w.catchUpFrames;
        catchMicros += w.catchUpMicros;
        // The worker whose memory grew most stands for all.
        if (w.lastResidentKb - w.firstResidentKb >= lastKb - firstKb) {
            firstKb = w.firstResidentKb;
            lastKb = w.lastResidentKb;
        }
    }
    r += format("start-up %.2f s (slowest worker); %lld frames drawn off screen to catch up (%.1f s)", startup / 1e6,
                static_cast<long long>(catchFrames), catchMicros / 1e6);
    if (s.finishSeconds > 0)
        r += format("; joining video and sound %.1f s", s.finishSeconds);
    r += "\n";
    r += format("memory: %.1f MiB resident after a worker's first frame, %.1f MiB after its last\n", firstKb / 1024.0,
                lastKb / 1024.0);

    int64_t errorFrames = 0, firstError = -1;
    for (int64_t i = 0; i < count; ++i)
        if (s.frames[size_t(i)].glError) {
            ++errorFrames;
            if (firstError < 0)
                firstError = i;
        }
    if (errorFrames == 0)
        r += "GL errors: none\n";
    else
        r +=
            format("GL errors: in %lld frames, the first in frame %lld (0x%04x)\n", static_cast<long long>(errorFrames),
                   static_cast<long long>(s.range.first + firstError), s.frames[size_t(firstError)].glError);

    r += "per scene window:\n";
    r += "  blocks          scenes              frames   mean ms   slowest ms\n";
    for (int w = 0; w < kSceneWindowCount; ++w) {
        int64_t n = 0, total = 0, worst = 0;
        for (int64_t i = 0; i < count; ++i) {
            const int64_t k = s.range.first + i;
            if (sceneWindowOf(frameBlocks(k, fps)) != w)
                continue;
            ++n;
            total += s.frames[size_t(i)].drawMicros;
            worst = std::max(worst, s.frames[size_t(i)].drawMicros);
        }
        if (n == 0)
            continue;
        const double end = w + 1 < kSceneWindowCount ? kSceneWindows[w + 1].start : kDemoEndBlocks;
        const std::string blocks = format("[%g, %g)", kSceneWindows[w].start, end);
        r += format("  %-15s %-18s %7lld  %8.1f  %10.1f\n", blocks.c_str(), kSceneWindows[w].scenes,
                    static_cast<long long>(n), total / 1000.0 / n, worst / 1000.0);
    }
    return r;
}
