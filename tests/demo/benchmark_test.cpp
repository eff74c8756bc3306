// The timedemo's report: frames sorted into the scene windows by their grid time, the
// average and the slowest 1 % per window and overall, and the last line scripts read.
#include "demo/benchmark.h"
#include "engine/app/music/music.h"
#include "tools/capture/grid.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

TEST(BenchmarkReport, FramesGoToTheirSceneWindowsWithAverageAndSlowestPercent)
{
    tempoBpm = 130.0f;
    // 300 frames from block 7.9: the last ones of the iris alone, then iris and sphere.
    const long long first = firstFrameAt(7.9, kBenchmarkFps);
    const long long split = firstFrameAt(8.0, kBenchmarkFps);
    ASSERT_EQ(split - first, 44);
    std::vector<double> seconds(300, 0.02); // 50 fps
    seconds[10] = 0.5;                      // one slow frame in the iris alone
    seconds[100] = 0.25;                    // and three in the second window
    seconds[101] = 0.25;
    seconds[102] = 0.25;
    const std::string report = benchmarkReport(first, seconds, "test setting");

    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u) << report;
    EXPECT_EQ(lines[0], "benchmark: test setting");
    // 44 frames: 43 at 20 ms and one at 500 ms is 44 / 1.36 s; the slowest 1 % is that one.
    EXPECT_EQ(lines[2], "  [0, 8)          iris                    44      32.4           2.0");
    // 256 frames: 253 at 20 ms and three at 250 ms; the slowest 1 % is two of those.
    EXPECT_EQ(lines[3], "  [8, 10)         iris, sphere           256      44.1           4.0");
    // All: 296 at 20 ms, 0.5 + 0.75 s; the slowest three frames: 0.5, 0.25, 0.25.
    EXPECT_EQ(lines[4], "average 41.8 fps, slowest 1 % of the frames 3.0 fps");
    EXPECT_EQ(lines[5], "benchmark: 300 frames in 7.2 s, 41.8 fps average");
}

TEST(BenchmarkReport, NoFramesGiveZeroesNotADivisionByZero)
{
    tempoBpm = 130.0f;
    const std::string report = benchmarkReport(0, {}, "none");
    EXPECT_NE(report.find("benchmark: 0 frames in 0.0 s, 0.0 fps average\n"), std::string::npos) << report;
}
