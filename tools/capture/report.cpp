// The report reads the frame times the workers sent; nothing here is measured again.
#include "tools/capture/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// Turns a capture's numbers into text and estimates how long the drawing still takes. TimeLeft is
// told of each finished frame through frameDone and keeps sums per scene window; secondsLeft
// prices the frames left from those sums through frameCost, which falls back on the table behind
// priorWindowCost for a window with fewer than two finished frames. The progress lines and both
// reports print durations through clockTime, so a negative estimate shows as unknown. timingReport
// and resultLine only read CaptureStats and expect it to be filled in.
std::string format(const char* f, auto... args)
{
    // Longer text is cut at 511 characters. The arguments go through C varargs, so strings are
    // passed as c_str() and 64-bit numbers cast to match %lld.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, f, args...);
    return buffer;
}

// Mean milliseconds of one frame in each scene window, from a whole capture at 1280x720
// and 60 fps on Mesa llvmpipe with fifteen workers: only their ratios are used. Since the
// iris cuts its cones, its windows cost about what the others do. A window the timeline
// has beyond these takes the last one's cost until it is measured.
constexpr double kWindowCostMs[] = {181.6, 192.0, 157.5, 196.0, 145.2, 166.3, 187.0, 251.3, 204.2};

// The stretch of the run whose frames tell how loaded the machine is now.
constexpr double kRecentSeconds = 15.0;

} // namespace

double priorWindowCost(int window)
{
    // The table has nine entries: window 12 is read as 8 and costs 204.2, a negative one is read
    // as 0.
    return kWindowCostMs[std::clamp(window, 0, int(std::size(kWindowCostMs)) - 1)];
}

std::string clockTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return "--:--";
    // Rounding comes before the split into fields, so 59.6 becomes 60 and prints as 1:00, not
    // 0:60.
    const long s = long(seconds + 0.5);
    if (s >= 3600)
        return format("%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return format("%ld:%02ld", s / 60, s % 60);
}

TimeLeft::TimeLeft(FrameRange range, int fps)
    : range_(range), fps_(fps), left_(sceneWindows().size(), 0), spent_(sceneWindows().size(), 0.0),
      done_(sceneWindows().size(), 0)
{
    // A negative count cast to size_t would ask for a huge reservation.
    windowOf_.reserve(size_t(std::max<int64_t>(range.count(), 0)));
    for (int64_t k = range.first; k < range.end; ++k) {
        windowOf_.push_back(sceneWindowOf(frameBlocks(k, fps)));
        // From here on left_ plus done_ of a window stays the number of its frames in the range,
        // as long as each frame is reported once.
        ++left_[size_t(windowOf_.back())];
    }
}

// Moves one frame from left to done. Calls must come with at never decreasing, because recent_ is
// trimmed from its front only.
void TimeLeft::frameDone(int64_t k, int64_t drawMicros, double at)
{
    // A frame outside the range has no entry in windowOf_.
    if (k < range_.first || k >= range_.end)
        return;
    const int w = windowOf_[size_t(k - range_.first)];
    --left_[size_t(w)];
    ++done_[size_t(w)];
    spent_[size_t(w)] += double(drawMicros);
    work_ += double(drawMicros);
    recent_.push_back({at, w, double(drawMicros)});
    // At 40 s the frames reported before 25 s drop out. The newest one stays in any case.
    while (recent_.size() > 1 && recent_.front().at < at - kRecentSeconds)
        recent_.pop_front();
}

double TimeLeft::frameCost(int window) const
{
    if (done_[size_t(window)] >= 2)
        return spent_[size_t(window)] / double(done_[size_t(window)]);
    // With too few frames of its own, the window gets its table cost times the ratio of measured
    // to table cost over all finished frames. Ten frames of window 0 that took 3,632,000 micros
    // against 1816 in the table give 2000 micros per table unit, so window 7 is priced at 251.3 *
    // 2000 = 502,600 micros.
    double spent = 0.0, prior = 0.0;
    for (int w = 0; w < int(spent_.size()); ++w) {
        spent += spent_[size_t(w)];
        prior += double(done_[size_t(w)]) * priorWindowCost(w);
    }
    return prior > 0.0 ? priorWindowCost(window) * spent / prior : 0.0;
}

double TimeLeft::secondsLeft(double elapsed, const std::vector<FrameRange>& busyLeft) const
{
    // Also keeps the divisions by elapsed and by the rate below away from zero.
    if (work_ <= 0.0 || elapsed <= 0.0)
        return -1.0;
    std::vector<double> cost(sceneWindows().size());
    double remaining = 0.0;
    for (int w = 0; w < int(cost.size()); ++w) {
        cost[w] = frameCost(w);
        remaining += double(left_[size_t(w)]) * cost[w];
    }
    // The recent frames against their windows' means: above 1 when the machine has got
    // busier, below when it has calmed down. Only once there is a fair sample.
    double recentSpent = 0.0, recentExpected = 0.0;
    for (const Recent& r : recent_) {
        recentSpent += r.micros;
        recentExpected += cost[r.window];
    }
    // Up to 30 s the recent stretch is half the run or more, and would be compared mostly with
    // itself.
    if (recent_.size() >= 30 && elapsed > 2 * kRecentSeconds && recentExpected > 0.0) {
        // Recent frames that took 33 s where their windows' means give 30 s make a load of 1.1.
        // The limits keep a short burst from more than doubling or halving the estimate.
        const double load = std::clamp(recentSpent / recentExpected, 0.5, 2.0);
        remaining *= load;
        // The pieces below are priced from the same costs, so these must carry the load too.
        for (double& c : cost)
            c *= load;
    }
    // If 300 s of drawing were done in 20 s, the workers draw 15 s worth each second, and 600 s of
    // work left takes 40 s.
    const double rate = work_ / elapsed; // micros of drawing per second, all workers
    double seconds = remaining / rate;
    // A worker draws its own piece alone: at the end the longest piece left decides. The
    // frame costs are the workers' own times, so that piece takes its cost in seconds.
    for (const FrameRange& r : busyLeft) {
        double piece = 0.0;
        // Cut to the captured range, so the lookup stays inside windowOf_.
        for (int64_t k = std::max(r.first, range_.first); k < std::min(r.end, range_.end); ++k)
            piece += cost[windowOf_[size_t(k - range_.first)]];
        // A piece of 20 frames at 200 ms needs 4 s, even when the shared rate promises 1 s.
        seconds = std::max(seconds, piece / 1e6);
    }
    return seconds;
}

std::string progressLine(int64_t done, int64_t total, float blocks, double fps, double secondsLeft, int width)
{
    // Fixed widths, so the bar keeps its length as the numbers grow.
    const int digits = int(std::to_string(total).size());
    const std::string tail =
        format(" %*lld/%lld  block %5.2f  %5.1f fps  %5s left", digits, static_cast<long long>(done),
               static_cast<long long>(total), double(blocks), fps, clockTime(secondsLeft).c_str());
    // The 2 is for the brackets. With a five-digit total and numbers that fit their fields the
    // tail has 48 columns, so a width of 80 leaves a bar of 30.
    const int barWidth = std::max(10, width - int(tail.size()) - 2);
    // done must lie between 0 and total, because the rest of the bar is cast to size_t. Nothing to
    // do counts as a full bar.
    const int filled = total > 0 ? int(double(barWidth) * double(done) / double(total)) : barWidth;
    std::string line = "[" + std::string(size_t(filled), '#') + std::string(size_t(barWidth - filled), '.') + "]";
    line += tail;
    // The bar keeps at least 10 cells, so on a narrow terminal the line can be too long and loses
    // its right end.
    if (int(line.size()) > width)
        line.resize(size_t(std::max(width, 0)));
    return line;
}

std::string plainProgressLine(int64_t done, int64_t total, float blocks, double fps, double secondsLeft)
{
    // Integer division rounds down: 999 of 1000 is 99 %, and 100 appears only once done reaches
    // total.
    const int percent = total > 0 ? int(100 * done / total) : 100;
    return format("progress: %lld of %lld frames (%d %%), all done up to block %.2f, %.1f fps, %s left",
                  static_cast<long long>(done), static_cast<long long>(total), percent, double(blocks), fps,
                  clockTime(secondsLeft).c_str());
}

std::string resultLine(const CaptureStats& s, const CaptureOptions& o)
{
    const int64_t count = s.range.count();
    // 16837 frames at 60 fps are 280.6 s of demo; captured in 571 s, that is 29.5 fps and 0.49 x
    // real time. The 1e-9 below avoids dividing by zero.
    const double demoSeconds = double(count) / o.fps;
    return format("ombravel-capture: %lld frames of %dx%d at %d fps in %s (%.1f fps, %.2f x real time) into %s",
                  static_cast<long long>(count), o.width, o.height, o.fps, clockTime(s.wallSeconds).c_str(),
                  double(count) / std::max(s.wallSeconds, 1e-9), demoSeconds / std::max(s.wallSeconds, 1e-9),
                  s.output.c_str());
}

// Needs an entry in s.frames for each frame of the range, in order from range.first. The sums
// expect every frame to be reported, since drawMicros starts at -1.
std::string timingReport(const CaptureStats& s, const CaptureOptions& o, int jobs)
{
    const int64_t count = s.range.count();
    const int fps = o.fps;
    std::string r;
    r += format("frames %lld to %lld, blocks %.3f to %.3f, %dx%d at %d fps\n", static_cast<long long>(s.range.first),
                static_cast<long long>(s.range.end - 1), double(frameBlocks(s.range.first, fps)),
                double(frameBlocks(s.range.end - 1, fps)), o.width, o.height, fps);
    std::string how = format("%d worker%s", jobs, jobs == 1 ? "" : "s");
    if (s.memoryLimited)
        how += " (fewer, to fit in memory)";
    if (o.supersample > 1)
        how += format(", drawn at %dx%d and scaled down", o.width * o.supersample, o.height * o.supersample);
    if (o.antiAlias)
        how += ", anti-aliased";
    r += how + "\n";
    if (!s.codecs.empty())
        r += "video: " + s.codecs + "\n";

    const double demoSeconds = double(count) / fps;
    r += format("time: %s in all, %.1f frames per second, %.2f x real time\n", clockTime(s.wallSeconds).c_str(),
                double(count) / std::max(s.wallSeconds, 1e-9), demoSeconds / std::max(s.wallSeconds, 1e-9));

    int64_t drawTotal = 0, writeTotal = 0, bytes = 0, slowest = -1;
    for (int64_t i = 0; i < count; ++i) {
        const FrameStat& f = s.frames[size_t(i)];
        drawTotal += f.drawMicros;
        writeTotal += f.writeMicros;
        bytes += f.fileBytes;
        // The first frame is taken unseen, and of equal times the earlier frame stays.
        if (slowest < 0 || f.drawMicros > s.frames[size_t(slowest)].drawMicros)
            slowest = i;
    }
    // These are the largest values of any one worker, not sums over them.
    int64_t startup = 0, peakKb = 0, encoderKb = 0;
    for (const WorkerStat& w : s.workers) {
        startup = std::max(startup, w.startupMicros);
        peakKb = std::max(peakKb, w.peakKb);
        encoderKb = std::max(encoderKb, w.encoderPeakKb);
    }
    r += format("  start-up %.2f s, drawing %s", startup / 1e6, clockTime(s.drawSeconds).c_str());
    if (s.finishSeconds > 0)
        r += format(", putting the video together %.1f s", s.finishSeconds);
    r += "\n";
    // Without frames slowest is still -1 and the means would divide by zero.
    if (count > 0) {
        const int64_t k = s.range.first + slowest;
        r += format("one frame in one worker: %.1f ms to draw (slowest %.1f ms,\n", drawTotal / 1000.0 / count,
                    s.frames[size_t(slowest)].drawMicros / 1000.0);
        r += format("  frame %lld at block %.2f), %.1f ms to write\n", static_cast<long long>(k),
                    double(frameBlocks(k, fps)), writeTotal / 1000.0 / count);
    }
    if (bytes > 0)
        r += format("files: %s, %s a frame\n", readableBytes(bytes).c_str(),
                    readableBytes(bytes / std::max<int64_t>(count, 1)).c_str());
    r += format("memory: at most %.0f MiB in one worker", peakKb / 1024.0);
    if (encoderKb > 0)
        r += format(", %.0f MiB in its encoder", encoderKb / 1024.0);
    r += "\n";

    for (const EtaCheck& c : s.etaChecks) {
        if (c.at < 0)
            continue;
        // Both times count from the start of drawing. With 500 s in all, a guess of 390 s made at
        // 125 s is held against 375 s and shows +4 %.
        const double truth = s.drawSeconds - c.at;
        r += format("time left at %2.0f %% done: said %s, took %s", c.fraction * 100, clockTime(c.predicted).c_str(),
                    clockTime(truth).c_str());
        // Against less than a second, a tiny error would give a huge percentage.
        if (truth >= 1.0)
            r += format(" (%+.0f %%)", (c.predicted - truth) / truth * 100);
        r += "\n";
    }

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

    r += "per scene window:                            frames  mean ms  slowest ms\n";
    const std::vector<SceneWindow>& windows = sceneWindows();
    const int windowCount = int(windows.size());
    for (int w = 0; w < windowCount; ++w) {
        int64_t n = 0, total = 0, worst = 0;
        for (int64_t i = 0; i < count; ++i) {
            // Uses the same mapping from frame to window as TimeLeft, and goes through all frames
            // again for each window.
            if (sceneWindowOf(frameBlocks(s.range.first + i, fps)) != w)
                continue;
            ++n;
            total += s.frames[size_t(i)].drawMicros;
            worst = std::max(worst, s.frames[size_t(i)].drawMicros);
        }
        if (n == 0)
            continue;
        // A window ends where the next one starts, the last at the end of the demo.
        const double end = w + 1 < windowCount ? windows[w + 1].start : kDemoEndBlocks;
        const std::string blocks = format("blocks %g to %g", windows[w].start, end);
        // These widths make 72 columns and line up with the header above, so change both together.
        r += format("  %-20s %-20s %7lld %8.1f %11.1f\n", blocks.c_str(), windows[w].scenes.c_str(),
                    static_cast<long long>(n), total / 1000.0 / n, worst / 1000.0);
    }
    return r;
}

std::string readableBytes(int64_t bytes)
{
    char text[32];
    // Negative sizes print as 0 KiB, and so do sizes of up to 512 bytes.
    const double b = double(std::max<int64_t>(bytes, 0));
    if (b >= 1024.0 * 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f GiB", b / (1024.0 * 1024 * 1024));
    else if (b >= 1024.0 * 1024)
        std::snprintf(text, sizeof text, "%.0f MiB", b / (1024.0 * 1024));
    else
        std::snprintf(text, sizeof text, "%.0f KiB", b / 1024.0);
    return text;
}
