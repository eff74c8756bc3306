// What the state helper's skipping saves per frame at 1280 x 720 on the software
// rasterizer: whole Director frames drawn alternately with redundant calls left out and
// with every call sent (the floor, in the same run).
//   Per scene window: one frame from the middle of every window of the timeline.
//   The whole demo: one frame in the middle of every block, 0.5 to 37.5, in order.
// Counters per frame: the switch calls sent, left out, and passed on unchecked (a unit's
// texture enables); the mean frame times of both ways and their ratio. Every frame ends in
// glFinish, so the time is the rasterizer's as well as ours.
//   One word again and again: what a left-out call saves on the processor, without any
// drawing to hide it (the frame's saving is that times the calls a frame leaves out).
#include "tests/demo/demo_fixture.h"
#include "tests/demo/paired_timing.h"

#include "demo/director.h"
#include "demo/timeline.h"
#include "engine/base/gl.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/gl_state.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace
{

const float kBands[4] = {5.0f, 2.0f, 1.0f, 0.5f};

void openOnce()
{
    static HeadlessContext* context = openDemoContext(screenConfig(1280, 720, 1.0f));
    if (!context)
        std::abort();
}

// The middle of window w of the timeline, in blocks.
float windowMiddle(int w)
{
    const std::vector<SceneWindow>& windows = sceneWindows();
    const double end = w + 1 < int(windows.size()) ? windows[size_t(w) + 1].start : kDemoEndBlocks;
    return static_cast<float>(0.5 * (windows[size_t(w)].start + end));
}

double frameMs(float t, bool skip)
{
    setGLStateSkipping(skip);
    const auto start = std::chrono::steady_clock::now();
    drawDemoFrame(t, kBands);
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_FrameStateCalls(benchmark::State& state)
{
    openOnce();
    const int w = static_cast<int>(state.range(0));
    const float t = windowMiddle(w);
    state.SetLabel(sceneWindows()[size_t(w)].scenes);
    // First use of the scenes' tables and programs, then one counted frame.
    frameMs(t, true);
    frameMs(t, false);
    resetGLStateCounts();
    frameMs(t, true);
    const GLStateCounts n = glStateCounts();

    const PairedTotals total = timeAlternately(
        state, [&] { return frameMs(t, true); }, [&] { return frameMs(t, false); });
    const double skipping = total.first, sending = total.second;
    setGLStateSkipping(true);
    state.counters["block"] = t;
    state.counters["sent"] = double(n.sent);
    state.counters["skipped"] = double(n.skipped);
    state.counters["unchecked"] = double(n.unchecked);
    state.counters["skip_ms"] = skipping / double(state.iterations());
    state.counters["send_all_ms"] = sending / double(state.iterations());
    state.counters["ratio"] = skipping / sending;
}
BENCHMARK(BM_FrameStateCalls)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int w = 0; w < int(sceneWindows().size()); ++w)
            b->Arg(w);
    })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_WholeDemoStateCalls(benchmark::State& state)
{
    openOnce();
    constexpr int kBlocks = 38;
    double skipping = 0, sending = 0;
    GLStateCounts n;
    for (auto _ : state) {
        resetGLStateCounts();
        double a = 0, b = 0;
        for (int k = 0; k < kBlocks; ++k) {
            const float t = float(k) + 0.5f;
            const GLStateCounts before = glStateCounts();
            a += frameMs(t, true);
            const GLStateCounts after = glStateCounts();
            n.sent += after.sent - before.sent;
            n.skipped += after.skipped - before.skipped;
            n.unchecked += after.unchecked - before.unchecked;
            b += frameMs(t, false);
        }
        skipping += a;
        sending += b;
        state.SetIterationTime(a / 1000.0);
    }
    setGLStateSkipping(true);
    const double frames = double(kBlocks) * double(state.iterations());
    state.counters["sent"] = double(n.sent) / frames;
    state.counters["skipped"] = double(n.skipped) / frames;
    state.counters["unchecked"] = double(n.unchecked) / frames;
    state.counters["skip_ms"] = skipping / frames;
    state.counters["send_all_ms"] = sending / frames;
    state.counters["ratio"] = skipping / sending;
}
BENCHMARK(BM_WholeDemoStateCalls)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

// An additive, uncull word applied 1000 times with skipping and 1000 times without,
// alternately; after the first, every switch it sets is already so.
void BM_RepeatedWord(benchmark::State& state)
{
    openOnce();
    constexpr int kCalls = 1000;
    const RenderFlags word = RF_BLEND_ADD | RF_NO_CULL;
    const auto run = [&](bool skip) {
        setGLStateSkipping(skip);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i)
            applyRenderFlags(word);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    run(true);
    resetGLStateCounts();
    applyRenderFlags(word);
    const long skippedPerWord = glStateCounts().skipped;
    const PairedTotals total = timeAlternately(
        state, [&] { return run(true); }, [&] { return run(false); }, 1e-6);
    const double skipping = total.first, sending = total.second;
    setGLStateSkipping(true);
    const double words = double(kCalls) * double(state.iterations());
    state.counters["skipped_per_word"] = double(skippedPerWord);
    state.counters["skip_ns"] = 1e3 * skipping / words;
    state.counters["send_all_ns"] = 1e3 * sending / words;
    state.counters["ratio"] = skipping / sending;
    state.counters["ns_saved_per_skip"] = 1e3 * (sending - skipping) / words / double(skippedPerWord);
}
BENCHMARK(BM_RepeatedWord)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
