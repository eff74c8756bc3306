// The timedemo (--benchmark): the demo played in its window on a fixed grid of demo time,
// 60 frames a second, as fast as the machine draws it, without sound; then the frame rates
// per scene window, the average and the slowest 1 %.
#pragma once

#include <string>
#include <vector>

inline constexpr int kBenchmarkFps = 60;

// Draws grid frames from the one at startBlocks to the demo's end in the demo window, after
// start-up and loading. Esc, q, closing the window, SIGTERM or SIGINT end it early. Prints
// the report on standard output.
void runBenchmark(float startBlocks);

// The report for the frames first, first + 1, ... of the grid, each taking the given
// seconds (wall time from one frame's start to the next's): a table of the scene windows,
// the average and the slowest 1 %, and the last line
// "benchmark: N frames in S s, F fps average". The music's tempo must be set.
std::string benchmarkReport(long long first, const std::vector<double>& seconds, const std::string& setting);
