// Opening a tune followed by trailing bytes: the cost of the open against a plain copy of
// the same bytes, measured side by side in each iteration. The open walks the pages to
// the last one and hands only the stream to the decoder, so the ratio stays small and flat
// whatever the size of the junk.
#include "platform/sound/sound.h"
#include "tests/platform/sound_fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace
{

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_OpenTuneWithTrailingZeros(benchmark::State& state)
{
    static const Bytes tune = encodeOgg(sineSamples(440.0, 20.0, 0.5f), 2);
    Bytes bytes = tune;
    bytes.resize(tune.size() + (size_t(state.range(0)) << 20), 0);
    Bytes copy(bytes.size());
    soundInit(44100, SoundOutput::Offline);
    double open = 0.0, floor = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        SoundStream* stream = soundStreamOpen(bytes.data(), bytes.size(), false);
        const double opened = secondsSince(start);
        if (!stream) {
            state.SkipWithError("the tune did not open");
            break;
        }
        soundStreamClose(stream);
        const auto copyStart = Clock::now();
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        const double copied = secondsSince(copyStart);
        open += opened;
        floor += copied;
        state.SetIterationTime(opened);
    }
    soundClose();
    state.counters["open_ms"] = benchmark::Counter(1000.0 * open / double(state.iterations()));
    state.counters["copy_ms"] = benchmark::Counter(1000.0 * floor / double(state.iterations()));
    state.counters["open_over_copy"] = benchmark::Counter(floor > 0.0 ? open / floor : 0.0);
}
BENCHMARK(BM_OpenTuneWithTrailingZeros)->Arg(0)->Arg(50)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
