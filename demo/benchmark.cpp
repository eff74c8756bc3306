// The timedemo. Each frame is the demo's own frame loop pass at the grid's demo time, on the
// demo's offline frame grid and music clock (the tune decoded, not played), so the band
// energies, and with them the pictures, are those of a capture at 60 fps. Nothing waits for
// the display: the only pace is the drawing.
#include "demo/benchmark.h"

#include "demo/assets.h"
#include "demo/director.h"
#include "demo/frame_grid.h"
#include "demo/startup.h"
#include "demo/timeline.h"
#include "engine/app/music/music.h"
#include "engine/app/overlay/stats.h"
#include "engine/app/shell/loop.h"
#include "engine/app/shell/window.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "platform/common/termination.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace
{

std::string format(const char* f, auto... args)
{
    char text[256];
    std::snprintf(text, sizeof text, f, args...);
    return text;
}

// Frames per second over the slowest hundredth of the frames (at least one).
double slowestPercentFps(std::vector<double> seconds)
{
    if (seconds.empty())
        return 0.0;
    const size_t count = std::max<size_t>(1, seconds.size() / 100);
    std::partial_sort(seconds.begin(), seconds.begin() + long(count), seconds.end(), std::greater<double>());
    double total = 0.0;
    for (size_t i = 0; i < count; ++i)
        total += seconds[i];
    return total > 0.0 ? double(count) / total : 0.0;
}

double averageFps(const std::vector<double>& seconds)
{
    double total = 0.0;
    for (double s : seconds)
        total += s;
    return total > 0.0 ? double(seconds.size()) / total : 0.0;
}

// True when a message asks the run to stop: the window closed, Esc or q. Other keys would
// move the timeline off the grid and are left alone.
bool stopAsked()
{
    WindowMessage message{};
    bool stop = false;
    while (windowPollMessage(&message)) {
        if (message.message == WINDOW_QUIT)
            stop = true;
        else if (message.message == WINDOW_KEYDOWN && (message.wParam == VK_ESCAPE || message.wParam == 'Q'))
            stop = true;
    }
    return stop || terminationRequested();
}

} // namespace

std::string benchmarkReport(long long first, const std::vector<double>& seconds, const std::string& setting)
{
    std::string r = "benchmark: " + setting + "\n";
    r += "  blocks          scenes              frames   fps avg   slowest 1 %\n";
    const std::vector<SceneWindow>& windows = sceneWindows();
    const int windowCount = int(windows.size());
    std::vector<std::vector<double>> window(windows.size());
    for (size_t i = 0; i < seconds.size(); ++i)
        window[size_t(sceneWindowOf(frameBlocks(first + long(i), kBenchmarkFps)))].push_back(seconds[i]);
    for (int w = 0; w < windowCount; ++w) {
        if (window[w].empty())
            continue;
        const double end = w + 1 < windowCount ? windows[w + 1].start : kDemoEndBlocks;
        const std::string blocks = format("[%g, %g)", windows[w].start, end);
        r += format("  %-15s %-18s %7zu  %8.1f  %12.1f\n", blocks.c_str(), windows[w].scenes.c_str(), window[w].size(),
                    averageFps(window[w]), slowestPercentFps(window[w]));
    }
    double total = 0.0;
    for (double s : seconds)
        total += s;
    r += format("average %.1f fps, slowest 1 %% of the frames %.1f fps\n", averageFps(seconds),
                slowestPercentFps(seconds));
    r += format("benchmark: %zu frames in %.1f s, %.1f fps average\n", seconds.size(), total, averageFps(seconds));
    return r;
}

void runBenchmark(float startBlocks)
{
    // As the demo after its pause, but on the offline clock: no sound device is opened.
    startDemoMusic(DemoClock::Offline);
    windowSetVsync(false);

    const long long first = firstFrameAt(startBlocks, kBenchmarkFps);
    const long long end = firstFrameAt(kDemoEndBlocks, kBenchmarkFps);
    std::vector<double> seconds;
    seconds.reserve(size_t(std::max(0LL, end - first)));
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    for (long long k = first; k < end && !stopAsked(); ++k) {
        plixMusicSetOfflineTime(int(frameMs(k, kBenchmarkFps)));
        const double elapsedMs = plixElapsedMs();
        polygonCount = 0;
        vertexCount = 0;
        Director();
        if (showStats)
            plixStatsDraw(elapsedMs, plixMusicTime());
        plixSwapBuffers();
        const auto now = Clock::now();
        seconds.push_back(std::chrono::duration<double>(now - start).count());
        start = now;
    }
    plixMusicClose();

    const char* aspects[] = {"4:3", "16:10", "16:9"};
    const int aspect = aspectRatio > 1.7f ? 2 : aspectRatio > 1.5f ? 1 : 0;
    const std::string setting =
        format("%dx%d %s at %s%s, blocks %.2f to %.0f on a %d fps grid of demo time", screenWidth, screenHeight,
               fullscreen ? "full screen" : "windowed", aspects[aspect], antiAlias ? ", anti-aliased" : "",
               double(frameBlocks(first, kBenchmarkFps)), kDemoEndBlocks, kBenchmarkFps);
    std::fputs(benchmarkReport(first, seconds, setting).c_str(), stdout);
    std::fflush(stdout);
}
