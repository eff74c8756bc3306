// How long the picture generator takes: it runs at every build that touches assetgen.
#include "tools/assetgen/assetgen.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace
{

std::string scratchFolder()
{
    // The process id keeps simultaneous runs apart; both benchmarks share this one path, so each
    // removes the folder after its loop.
    const auto dir = std::filesystem::temp_directory_path() / ("pictures_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

void BM_writePictures(benchmark::State& state)
{
    const std::string dir = scratchFolder();
    // Only the loop is timed; making and removing the folder stay outside it.
    for (auto _ : state)
        benchmark::DoNotOptimize(writePictures(dir));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_writePictures)->Unit(benchmark::kMillisecond);

void BM_writeBanner(benchmark::State& state)
{
    const std::string dir = scratchFolder();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeBanner(dir + "/banner.bmp"));
    // The library may call this function again with more iterations; scratchFolder then makes the
    // folder anew.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_writeBanner)->Unit(benchmark::kMillisecond);

} // namespace
