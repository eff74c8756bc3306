// The music clock measured: how far plixMusicTime is from the frames the device has taken
// (median, worst, drift over a run on SDL's dummy driver), and the cost of one clock read
// and of one spectrum analysis, with the device and offline.
#include "engine/app/music/music.h"

#include "platform/sound/sound.h"
#include "tests/platform/sound_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{

const std::string& tunePath()
{
    static const std::string path = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return writeTempFile(encodeOgg(sineSamples(440.0, 12.0, 0.5f), 2), "bench.ogg");
    }();
    return path;
}

double blocksToMsExact(float blocks)
{
    return blocks * 16.0 / tempoBpm * 60000.0;
}

double mean(const std::vector<double>& v, size_t first, size_t last)
{
    double sum = 0.0;
    for (size_t i = first; i < last; ++i)
        sum += v[i];
    return last > first ? sum / double(last - first) : 0.0;
}

// Samples the clock every millisecond for 8 s of play. The difference to the end of what
// the device has taken lies within one buffer when the clock is right; its mean over the
// first and the last second tells drift.
void BM_ClockAgainstConsumedFrames(benchmark::State& state)
{
    const std::string& path = tunePath();
    std::vector<double> diffs, wall;
    for (auto _ : state) {
        plixMusicStart(path.c_str(), 130.0f, 0);
        const auto start = std::chrono::steady_clock::now();
        bool first = true;
        double firstClock = 0.0;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
            // A buffer taken between the two reads would pair a clock with the wrong probe.
            const SoundClockProbe before = soundGetClockProbe();
            const double clockMs = blocksToMsExact(plixMusicTime());
            const SoundClockProbe probe = soundGetClockProbe();
            if (probe.outputFrames != before.outputFrames)
                continue;
            const double wallMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (first)
                firstClock = clockMs - wallMs;
            first = false;
            diffs.push_back(clockMs - double(probe.streamFrameDelivered) * 1000.0 / 44100.0);
            wall.push_back(clockMs - wallMs - firstClock);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        plixMusicClose();
    }
    const size_t n = diffs.size();
    const size_t second = n / 8;
    std::vector<double> sorted = diffs;
    std::sort(sorted.begin(), sorted.end());
    const double worst = std::max(std::abs(sorted.front()), std::abs(sorted.back()));
    state.counters["samples"] = double(n);
    state.counters["buffer_ms"] = 1024 * 1000.0 / 44100.0;
    state.counters["median_ms"] = sorted[n / 2];
    state.counters["worst_ms"] = worst;
    state.counters["min_ms"] = sorted.front();
    state.counters["max_ms"] = sorted.back();
    state.counters["drift_ms"] = mean(diffs, n - second, n) - mean(diffs, 0, second);
    state.counters["vs_wall_after_8s_ms"] = mean(wall, n - second, n);
}
BENCHMARK(BM_ClockAgainstConsumedFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MusicTime(benchmark::State& state)
{
    plixMusicStart(tunePath().c_str(), 130.0f, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(plixMusicTime());
    plixMusicClose();
}
BENCHMARK(BM_MusicTime);

void BM_AnalyseDevice(benchmark::State& state)
{
    plixMusicStart(tunePath().c_str(), 130.0f, 0);
    for (auto _ : state) {
        plixMusicAnalyse();
        benchmark::DoNotOptimize(bandEnergy[0]);
    }
    plixMusicClose();
}
BENCHMARK(BM_AnalyseDevice)->Unit(benchmark::kMicrosecond);

void BM_AnalyseOffline(benchmark::State& state)
{
    plixMusicStartOffline(tunePath().c_str(), 130.0f, 0);
    int ms = 0;
    for (auto _ : state) {
        // A capture's step: 60 frames per second of tune.
        ms = (ms + 17) % 11000;
        plixMusicSetOfflineTime(ms);
        plixMusicAnalyse();
        benchmark::DoNotOptimize(bandEnergy[0]);
    }
    plixMusicClose();
}
BENCHMARK(BM_AnalyseOffline)->Unit(benchmark::kMicrosecond);

} // namespace
