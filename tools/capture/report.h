// What the capture tells the user: a progress bar while it runs and a timing report at the
// end (frames, wall time, frame times overall and per scene window, memory, GL errors).
#pragma once

#include "tools/capture/grid.h"
#include "tools/capture/options.h"

#include <cstdint>
#include <string>
#include <vector>

struct FrameStat {
    int64_t drawMicros = -1; // -1 until the frame is reported
    int64_t writeMicros = 0;
    uint32_t glError = 0;
};

struct WorkerStat {
    int64_t startupMicros = 0;
    int64_t firstResidentKb = 0; // after its first frame of the range
    int64_t lastResidentKb = 0;  // after its last
    int64_t catchUpFrames = 0;
    int64_t catchUpMicros = 0;
};

struct CaptureStats {
    FrameRange range;
    std::vector<FrameStat> frames; // frame k at k - range.first
    std::vector<WorkerStat> workers;
    double wallSeconds = 0.0;
    double finishSeconds = 0.0; // of which joining the video and the sound at the end
};

// One line of at most width columns: bar, frames done, demo time, frames per second and
// the time left.
std::string progressLine(int64_t done, int64_t total, float blocks, double fps, double secondsLeft, int width);

std::string timingReport(const CaptureStats& stats, const CaptureOptions& options);
