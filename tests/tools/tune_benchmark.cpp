// How fast the tune generates: the score, one block of the densest section, and the whole
// file through the encoder. The generator runs at build time, so it must stay at seconds.
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/tune.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

void BM_ComposeScore(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(tune::composeTune());
}
BENCHMARK(BM_ComposeScore)->Unit(benchmark::kMillisecond);

// One block (7.38 s of stereo) from the given block on; reports how many times faster than
// it plays.
void BM_RenderBlock(benchmark::State& state)
{
    const double from = double(state.range(0));
    std::vector<float> left(tune::kSpan), right(tune::kSpan);
    for (auto _ : state) {
        tune::Renderer renderer;
        tune::renderStart(renderer, from, from + 1.0);
        while (tune::renderTune(renderer, left.data(), right.data(), tune::kSpan) > 0)
            benchmark::ClobberMemory();
    }
    state.counters["realtime_x"] =
        benchmark::Counter(tune::kBlockSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderBlock)->Arg(0)->Arg(21)->Arg(28)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteWholeTune(benchmark::State& state)
{
    const std::string path = "/tmp/tune_benchmark_" + std::to_string(getpid()) + ".ogg";
    for (auto _ : state)
        benchmark::DoNotOptimize(writeTune(path));
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteWholeTune)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
